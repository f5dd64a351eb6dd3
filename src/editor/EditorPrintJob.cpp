#include "editor/EditorPrintJob.h"

#include "editor/EditorPrintDocument.h"
#include "platform/core/Dispatch.h"
#include "platform/core/FileBookmarks.h"
#include "platform/core/Paths.h"
#include "platform/core/PlatformModule.h"
#include "platform/ui/PrintQueue.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QPageRanges>
#include <QPrintEngine>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

namespace davu {

namespace {
// Where Qt's CUPS print engine keeps the options its dialog collected (name,
// value, name, value …); other engines have none.
const auto serviceOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);
} // namespace

struct EditorPrintJob::Shared {
    Settings settings;
    PdfDocument document;
    std::vector<int> order; // the pages as they go onto paper
    std::atomic<bool> cancelled{false};
    // Set by the worker when it puts the print in place (renames the file,
    // hands the job to the printer); a cancel after that comes too late.
    // Either happens first, never both.
    std::mutex commitLock;
    bool committed = false;

    bool commit()
    {
        const std::lock_guard<std::mutex> hold(commitLock);
        committed = !cancelled;
        return committed;
    }
    // True when in time: the worker then publishes and sends nothing.
    bool cancel()
    {
        const std::lock_guard<std::mutex> hold(commitLock);
        if (!committed)
            cancelled = true;
        return !committed;
    }

    // The job while it lives; its destructor clears this under the lock, so
    // a report is either posted to a live job or dropped.
    std::mutex receiverLock;
    EditorPrintJob* receiver = nullptr;

    void post(std::function<void(EditorPrintJob&)> call)
    {
        const std::lock_guard<std::mutex> hold(receiverLock);
        if (!receiver)
            return;
        // Posted events go with their object, so `job` is alive when this runs.
        QMetaObject::invokeMethod(
            receiver, [job = receiver, call = std::move(call)] { call(*job); }, Qt::QueuedConnection);
    }
};

EditorPrintJob::Settings EditorPrintJob::Settings::of(QPrinter& printer)
{
    Settings settings;
    if (printer.outputFormat() == QPrinter::PdfFormat)
        settings.outputFile = printer.outputFileName();
    settings.printerName = printer.printerName();
    settings.title = printer.docName();
    settings.paper = printer.pageLayout();
    settings.copies = std::max(1, printer.copyCount());
    settings.collate = printer.collateCopies();
    settings.lastPageFirst = printer.pageOrder() == QPrinter::LastPageFirst;
    settings.duplex = printer.duplex();
    settings.grayscale = printer.colorMode() == QPrinter::GrayScale;
    if (QPrintEngine* engine = printer.printEngine())
        settings.serviceOptions = engine->property(serviceOptionsKey).toStringList();
    return settings;
}

std::vector<int> EditorPrintJob::chosenPages(const QPrinter& printer, int pageCount)
{
    std::vector<int> pages;
    const auto add = [&pages, pageCount](int from, int to) {
        for (int page = std::max(from, 1); page <= std::min(to, pageCount); ++page)
            pages.push_back(page - 1);
    };
    const QPageRanges ranges = printer.pageRanges();
    if (printer.printRange() == QPrinter::PageRange && !ranges.isEmpty()) {
        for (const QPageRanges::Range& range : ranges.toRangeList())
            add(range.from, range.to);
    } else {
        add(1, pageCount);
    }
    return pages;
}

QList<QPair<QByteArray, QByteArray>> EditorPrintJob::Settings::jobOptions() const
{
    QList<QPair<QByteArray, QByteArray>> options;
    const auto add = [&options](QByteArray name, QByteArray value) {
        options.append(QPair<QByteArray, QByteArray>(std::move(name), std::move(value)));
    };
    // The sheets are made at this size and orientation already: the paper
    // is named, the pages are not turned again.
    add("media", paper.pageSize().key().toUtf8());
    if (copies > 1) {
        add("copies", QByteArray::number(copies));
        if (collate)
            add("Collate", "True");
    }
    const bool portrait = paper.orientation() == QPageLayout::Portrait;
    switch (duplex) {
    case QPrinter::DuplexNone:
        add("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        add("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        add("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        add("sides", "two-sided-short-edge");
        break;
    }
    if (lastPageFirst)
        add("outputorder", "reverse");
    if (grayscale)
        add("print-color-mode", "monochrome");
    for (qsizetype i = 0; i + 1 < serviceOptions.size(); i += 2) {
        // The dialog hands its page list to the print service too, but the
        // job holds only those pages already: picked again from them, the
        // wrong pages would print.
        if (serviceOptions[i] != QLatin1String("page-ranges"))
            add(serviceOptions[i].toUtf8(), serviceOptions[i + 1].toUtf8());
    }
    return options;
}

namespace {

SaveStatus failed(SaveErrorReason reason, const QString& detail)
{
    return SaveStatus::failure({reason, detail});
}

SaveStatus fileFailure(const FileError& error)
{
    return failed(FileBookmarks::isFilePermissionError(error) ? SaveErrorReason::PermissionDenied
                                                              : SaveErrorReason::WriteFailed,
                  error.description);
}

// A place the print cannot go fails before any page is placed: a folder
// that is not there, or a file its owner made read-only (not replaced, as a
// save refuses it).
SaveStatus refusedTarget(const QString& target)
{
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isWritable())
        return fileFailure(FileError{QFileDevice::PermissionsError,
                                     QStringLiteral("the file %1 is not writable").arg(existing.fileName()), EACCES});
    const QString folder = Paths::replacementFolder(target);
    if (!QFileInfo(folder).isDir())
        return failed(
            SaveErrorReason::WriteFailed,
            QStringLiteral("cannot write in %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(ENOENT))));
    return {};
}

// A write into the file that failed: refused by the folder or the file, or
// another failure.
SaveStatus writeFailure(const QString& target, const PdfError& error)
{
    const QFileInfo file(Paths::replacedFile(target));
    const QFileInfo folder(file.absolutePath());
    const bool refused = (file.exists() && !file.isWritable()) || !folder.isWritable() || error.systemError == EACCES
                         || error.systemError == EPERM || error.systemError == EROFS;
    return failed(refused ? SaveErrorReason::PermissionDenied : SaveErrorReason::WriteFailed, error.message);
}

// The print handed to the printer's queue.
SaveStatus sendToPrinter(const EditorPrintJob::Settings& settings, const QByteArray& pdf)
{
    QString why;
    PrintQueue* queue = PlatformModule::api<PrintQueue>(PrintQueue::module, PrintQueue::entry, &why);
    if (!queue)
        return failed(SaveErrorReason::WriteFailed, QStringLiteral("the print service cannot be used: ") + why);
    const QString refused = queue->submit({settings.printerName, settings.title, settings.jobOptions()}, pdf);
    return refused.isEmpty() ? SaveStatus() : failed(SaveErrorReason::WriteFailed, refused);
}

} // namespace

SaveStatus EditorPrintJob::printPages(Shared& job)
{
    const Settings& settings = job.settings;
    const bool intoFile = !settings.outputFile.isEmpty();
    if (intoFile) {
        if (const SaveStatus refused = refusedTarget(settings.outputFile); !refused.ok())
            return refused;
    }

    const int total = int(job.order.size());
    PdfResult<PdfDocument> made = EditorPrintDocument::make(
        job.document, job.order, settings.paper, [&job] { return job.cancelled.load(); },
        [&job, total](int done) {
            job.post([done, total](EditorPrintJob& receiver) { emit receiver.progressed(done, total); });
        });
    job.document = PdfDocument();
    if (job.cancelled)
        return failed(SaveErrorReason::Cancelled, {});
    if (!made)
        return failed(SaveErrorReason::EncodeFailed, made.error().message);
    const PdfDocument sheets = std::move(made).value();
    PdfWriteOptions write = EditorPrintDocument::writeOptions(total);

    if (!intoFile) {
        const PdfResult<QByteArray> pdf = sheets.writeToData(write);
        if (!pdf)
            return failed(SaveErrorReason::EncodeFailed, pdf.error().message);
        if (!job.commit())
            return failed(SaveErrorReason::Cancelled, {});
        return sendToPrinter(settings, pdf.value());
    }
    // Written once by the one write path, checked to hold every sheet, and
    // published over the target only if no Cancel came first: until that
    // moment a Cancel still stops the print, and one that comes while the
    // file is written stops the writing.
    write.stop = [&job] { return job.cancelled.load(); };
    write.mayPublish = [&job] { return job.commit(); };
    const PdfResult<PdfWritten> written = sheets.writeToFile(settings.outputFile, write);
    if (job.cancelled)
        return failed(SaveErrorReason::Cancelled, {});
    if (!written)
        return writeFailure(settings.outputFile, written.error());
    return {};
}

EditorPrintJob::EditorPrintJob(std::unique_ptr<QPrinter> printer, PdfDocument document, std::vector<int> pages,
                               QObject* parent)
    : EditorPrintJob(printer ? Settings::of(*printer) : Settings(), std::move(document), std::move(pages), parent)
{
}

EditorPrintJob::EditorPrintJob(Settings settings, PdfDocument document, std::vector<int> pages, QObject* parent)
    : QObject(parent), m_shared(std::make_shared<Shared>())
{
    // A printer makes its copies and keeps its order itself; a file holds
    // what the printer would have printed.
    const bool intoFile = !settings.outputFile.isEmpty();
    m_shared->order =
        intoFile ? EditorPrintDocument::pageOrder(pages, settings.copies, settings.collate, settings.lastPageFirst)
                 : EditorPrintDocument::pageOrder(pages, 1, true, false);
    m_shared->settings = std::move(settings);
    m_shared->document = std::move(document);
    m_shared->receiver = this;
}

EditorPrintJob::~EditorPrintJob()
{
    cancel();
    const std::lock_guard<std::mutex> hold(m_shared->receiverLock);
    m_shared->receiver = nullptr;
}

int EditorPrintJob::pageTotal() const
{
    return int(m_shared->order.size());
}

const EditorPrintJob::Settings& EditorPrintJob::settings() const
{
    return m_shared->settings;
}

void EditorPrintJob::start()
{
    if (m_running)
        return;
    m_running = true;
    const Settings& settings = m_shared->settings;
    const QString refusal = m_shared->document.isNull() || pageTotal() < 1 ? QStringLiteral("no pages to print")
                            : settings.outputFile.isEmpty() && settings.printerName.isEmpty()
                                ? QStringLiteral("no printer and no file to print into")
                                : QString();
    if (!refusal.isEmpty()) {
        // Reported like any outcome: after start() returns.
        m_shared->post([refusal](EditorPrintJob& job) {
            job.finish(SaveStatus::failure({SaveErrorReason::EncodeFailed, refusal}));
        });
        return;
    }
    Dispatch::background([shared = m_shared] {
        SaveStatus status;
        try {
            status = printPages(*shared);
        } catch (const std::exception& error) {
            status = SaveStatus::failure({SaveErrorReason::WriteFailed, QString::fromLocal8Bit(error.what())});
        } catch (...) {
            status = SaveStatus::failure({SaveErrorReason::WriteFailed, QStringLiteral("the print stopped")});
        }
        // The document goes with the worker, not the UI thread.
        shared->document = PdfDocument();
        // Queued after every progress report.
        shared->post([status](EditorPrintJob& job) { job.finish(status); });
    });
}

EditorPrintJob::CancelOutcome EditorPrintJob::cancel()
{
    return m_shared->cancel() ? CancelOutcome::stopped : CancelOutcome::tooLate;
}

void EditorPrintJob::finish(const SaveStatus& status)
{
    m_running = false;
    emit finished(status);
}

} // namespace davu
