#include "editor/EditorPrintJob.h"

#include "platform/core/FileBookmarks.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SaveLeftovers.h"
#include "platform/core/SaveScratchFile.h"
#include "platform/pdf/PdfPage.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryFile>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <functional>
#include <mutex>

namespace davu {

struct EditorPrintJob::Shared {
    std::unique_ptr<QPrinter> printer;
    PdfDocument document;
    int first = 0;
    int last = -1;
    std::atomic<bool> cancelled{false};
    PdfRenderCookie cookie;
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
    void cancel()
    {
        const std::lock_guard<std::mutex> hold(commitLock);
        if (committed || cancelled.exchange(true))
            return;
        cookie.abort();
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

// The page fitted to `size` on white, centred, annotations included.
PdfResult<QImage> pagePicture(const PdfPage& page, const QSize& size, const PdfRenderCookie& cookie)
{
    if (size.isEmpty())
        return PdfResult<QImage>::failure({PdfErrorCode::InvalidArgument, QStringLiteral("empty printable area")});
    const QSizeF shown = page.displaySize();
    if (shown.isEmpty())
        return PdfResult<QImage>::failure({PdfErrorCode::RenderFailed, QStringLiteral("page has an empty box")});
    PdfRenderOptions options;
    options.cookie = &cookie;
    const double scale = std::min(size.width() / shown.width(), size.height() / shown.height());
    PdfResult<QImage> drawn = page.render(QRectF(), scale, options);
    if (!drawn)
        return drawn;
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    const QImage& image = drawn.value();
    painter.drawImage(QPoint((size.width() - image.width()) / 2, (size.height() - image.height()) / 2), image);
    painter.end();
    return picture;
}

// A private file beside `target` that the print goes to until it is
// complete, held and recorded as a save's is, so that what a killed print
// leaves is swept.
Result<std::unique_ptr<SaveScratchFile>, FileError> openSpool(const QString& target)
{
    using Made = Result<std::unique_ptr<SaveScratchFile>, FileError>;
    // As a save refuses it: a file its owner made read-only is not replaced.
    const QFileInfo existing(target);
    if (existing.exists() && !existing.isWritable())
        return Made::failure(FileError{QFileDevice::PermissionsError,
                                       QStringLiteral("the file %1 is not writable").arg(existing.fileName()), EACCES});
    SaveLeftovers::removeRecorded();
    QString error;
    auto spool = SaveScratchFile::create(Paths::replacementFolder(target), existing.fileName(),
                                         SaveScratchFile::Kind::replacement, &error);
    if (!spool) {
        const int systemError = errno;
        return Made::failure(FileError{QFileDevice::OpenError, error, systemError});
    }
    return Made(std::move(spool));
}

} // namespace

SaveStatus EditorPrintJob::printPages(Shared& job)
{
    QPrinter& printer = *job.printer;
    const QString target = printer.outputFileName();
    std::unique_ptr<SaveScratchFile> spool;
    if (!target.isEmpty()) {
        auto opened = openSpool(target);
        if (!opened)
            return fileFailure(opened.error());
        spool = std::move(opened).value();
        printer.setOutputFileName(spool->path());
    }

    QPainter painter;
    if (!painter.begin(&printer))
        return failed(SaveErrorReason::WriteFailed, QStringLiteral("the printer did not start"));
    const int total = job.last - job.first + 1;
    // Rendered at no more than 300 dpi; the printer scales it to the paper.
    const double density = std::min(1.0, 300.0 / std::max(1, printer.resolution()));
    SaveStatus status;
    for (int done = 0; done < total && status.ok(); ++done) {
        if (job.cancelled)
            break;
        if (done > 0 && !printer.newPage()) {
            status = failed(SaveErrorReason::WriteFailed, QStringLiteral("the printer refused a new page"));
            break;
        }
        const QRect area = painter.viewport();
        const int index = job.first + done;
        PdfResult<QImage> picture = pagePicture(job.document.page(index), (QSizeF(area.size()) * density).toSize(),
                                                job.cookie);
        if (job.cancelled)
            break;
        if (picture)
            painter.drawImage(area, picture.value());
        else
            davuLog("[Editor]", "page %d printed blank: %s", index + 1, qPrintable(picture.error().message));
        job.post([n = done + 1, total](EditorPrintJob& receiver) { emit receiver.progressed(n, total); });
    }
    if (!spool) {
        // A real printer gets the job when the painter ends. A cancelled job
        // is taken back where the print system allows it (CUPS through Qt
        // does not: the pages already drawn still go out, no further one).
        if (!status.ok() || !job.commit()) {
            printer.abort();
            painter.end();
            return status.ok() ? failed(SaveErrorReason::Cancelled, {}) : status;
        }
        painter.end();
        return {};
    }
    painter.end();
    if (!status.ok())
        return status;
    if (job.cancelled)
        return failed(SaveErrorReason::Cancelled, {});

    // The print engine does not report a failed write: the file must hold
    // every page before it replaces anything.
    auto written = PdfDocument::openFile(spool->path());
    if (!written || written.value().pageCount() != total)
        return failed(SaveErrorReason::VerificationFailed,
                      written ? QStringLiteral("the printed file holds %1 of %2 pages")
                                    .arg(written.value().pageCount())
                                    .arg(total)
                              : written.error().message);
    if (!job.commit())
        return failed(SaveErrorReason::Cancelled, {});
    if (Status<FileError> replaced = Paths::replaceWithFile(target, spool->path(), spool->handle()); !replaced)
        return fileFailure(replaced.error());
    spool->renamedAway();
    return {};
}

EditorPrintJob::EditorPrintJob(std::unique_ptr<QPrinter> printer, PdfDocument document, int first, int last,
                               QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->printer = std::move(printer);
    m_shared->document = std::move(document);
    m_shared->first = first;
    m_shared->last = last;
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
    return std::max(0, m_shared->last - m_shared->first + 1);
}

void EditorPrintJob::start()
{
    if (m_running)
        return;
    m_running = true;
    if (!m_shared->printer || m_shared->document.isNull() || pageTotal() < 1) {
        // Reported like any outcome: after start() returns.
        m_shared->post([](EditorPrintJob& job) {
            job.finish(SaveStatus::failure({SaveErrorReason::EncodeFailed, QStringLiteral("no pages to print")}));
        });
        return;
    }
    QThreadPool::globalInstance()->start([shared = m_shared] {
        SaveStatus status;
        try {
            status = printPages(*shared);
        } catch (const std::exception& error) {
            status = SaveStatus::failure({SaveErrorReason::WriteFailed, QString::fromLocal8Bit(error.what())});
        } catch (...) {
            status = SaveStatus::failure({SaveErrorReason::WriteFailed, QStringLiteral("the print stopped")});
        }
        // The printer and the document go with the worker, not the UI thread.
        shared->printer.reset();
        shared->document = PdfDocument();
        // Queued after every progress report.
        shared->post([status](EditorPrintJob& job) { job.finish(status); });
    });
}

void EditorPrintJob::cancel()
{
    if (m_running)
        m_shared->cancel();
}

void EditorPrintJob::finish(const SaveStatus& status)
{
    m_running = false;
    emit finished(status);
}

} // namespace davu
