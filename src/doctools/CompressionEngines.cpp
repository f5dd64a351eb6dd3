#include "doctools/CompressionEngines.h"

#include "doctools/OutputNaming.h"
#include "doctools/PagePlacement.h"
#include "doctools/ToolRun.h"
#include "pdfedit/PDFCompressor.h"
#include "pdfraw/MiniZip.h"
#include "platform/pdf/PdfBytesWrite.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfOutputProtection.h"
#include "strings/Strings.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstring>
#include <optional>

namespace davu {
namespace {

ToolStatus fail(const QString& message)
{
    return toolFailure(ToolEngineError::message(message));
}

// The file's bytes, mapped rather than read where the platform allows.
std::optional<QByteArray> readSource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    if (size > 0) {
        if (uchar* mapped = file.map(0, size)) {
            // The bytes are copied once: the compressor keeps slices of them.
            QByteArray bytes(reinterpret_cast<const char*>(mapped), size);
            file.unmap(mapped);
            return bytes;
        }
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

// `document`, or where it has pages it cannot read, its file read again as
// Repair reads it, in which those pages can be read (put in `carried`). None
// where one of them still cannot be read, or where the reading would put
// another page in the place of one the document reads: `carried` then names
// the pages that cannot be read.
std::optional<PdfDocument> withUnreadPagesReadAgain(const PdfDocument& document, QList<int>* carried)
{
    const QList<int> unreadable = document.unreadablePages();
    *carried = unreadable;
    if (unreadable.isEmpty())
        return document;
    PdfResult<PdfDocument> reading = document.readAgainAsRepairReads();
    if (!reading.ok() || reading.value().isLocked())
        return std::nullopt;
    const PdfDocument again = reading.value();
    const int pages = document.pageCount();
    if (again.pageCount() != pages)
        return std::nullopt;
    const QList<int> still = again.unreadablePages();
    if (!still.isEmpty()) {
        *carried = still;
        return std::nullopt;
    }
    for (int i = 0; i < pages; ++i) {
        if (unreadable.contains(i))
            continue;
        if (PdfObject::pageDictionary(again.page(i)).objectNumber()
            != PdfObject::pageDictionary(document.page(i)).objectNumber())
            return std::nullopt;
    }
    return again;
}

} // namespace

bool compressionGainAccepted(qint64 sourceSize, qint64 resultSize)
{
    return sourceSize <= 0 || double(resultSize) <= double(sourceSize) * 0.99;
}

ToolStatus compressPDFFile(ToolRun& run, const PdfDocument& document, const QString& sourcePath,
                           const QString& baseName, int preset)
{
    static constexpr double dpi[] = {72, 110, 150};
    static constexpr double quality[] = {0.5, 0.65, 0.8};
    const int index = std::clamp(preset, 0, 2);
    // The compressed copy is the file written anew, where a page that cannot
    // be read here would come out empty, though other programs may read it
    // in the file as it stands (an update of the file that keeps it would
    // make the file larger, not smaller). Such pages are read again from the
    // file's bytes as Repair reads them, each in its place; one that still
    // cannot be read stops the tool.
    QList<int> carried;
    const std::optional<PdfDocument> source = withUnreadPagesReadAgain(document, &carried);
    if (!source)
        return fail(Strings::format(Strings::toolsErrCompressUnreadable(), baseName, Strings::pageList(carried)));
    const int pages = source->pageCount();
    const qint64 sourceSize = fileSizeAtURL(sourcePath);
    const auto progress = [&run](double f) { run.report(f); };

    // A refused attempt is only a reason to try the next form of the file;
    // so is one that lost pages (the compressor reads a damaged file its own
    // way).
    std::optional<ToolStatus> lost;
    const auto attempt = [&](const QByteArray& bytes) -> std::optional<QByteArray> {
        CompressionResult compressed = compressPDFData(bytes, dpi[index], quality[index], progress);
        if (!compressed)
            return std::nullopt;
        if (auto whole = checkWrittenPages(compressed.value().data, pages); !whole) {
            lost = whole;
            return std::nullopt;
        }
        return std::move(compressed).value().data;
    };
    // The raw compressor reads classic cross-references and no encrypted
    // file: when the file itself will not do, it is given the document
    // written out plain, in memory.
    PdfWriteOptions classic;
    classic.layout = PdfLayout::Classic;
    // What the document written out left out of its pages is named.
    PdfWritten serialisedPages;
    std::optional<QByteArray> result;
    // The compressor reads the file's bytes as its table and each stream's
    // /Length give them. Where the document reads them otherwise (a damaged
    // file, an object held twice, a /Length that misses its stream's end)
    // that would be another document: a page emptied or given another
    // page's words. It then takes the document written out.
    if (!document.isDamaged() && document.storesStreamsByTheirLength()) {
        if (const auto bytes = readSource(sourcePath))
            result = attempt(*bytes);
    }
    if (auto s = run.check(); !s)
        return s;
    if (!result && !source->isEncrypted()) {
        if (auto serialised = source->writeToData(classic, &serialisedPages); serialised.ok())
            result = attempt(serialised.value());
    }
    if (!result) {
        PdfWriteOptions plain = classic;
        plain.encryption = PdfEncryption::None;
        if (auto serialised = source->writeToData(plain, &serialisedPages); serialised.ok())
            result = attempt(serialised.value());
        if (!result)
            return lost ? *lost : fail(Strings::toolsErrNotMade());
        run.report(1.0);
    }
    if (auto s = run.check(); !s)
        return s;
    // The compressor's own bytes are the copy. A protected input's copy is
    // protected as the run publishes it before it is staged, in memory, so
    // that no plain copy of it reaches a disk.
    if (!run.protection().isNone()) {
        auto protectedBytes = run.protection().protectData(*result);
        if (!protectedBytes.ok())
            return toolFailure(protectionFailure());
        result = std::move(protectedBytes).value();
    }
    // A copy that gains nothing is not kept.
    if (!compressionGainAccepted(sourceSize, result->size()))
        return {};
    auto path = run.stageFile(outputBaseName(baseName, Strings::toolsSuffixCompressed()), QStringLiteral("pdf"));
    if (!path.ok())
        return toolFailure(path.error());
    // Staged through the write path as bytes made elsewhere: a rewrite by
    // MuPDF would undo the compressor's layout.
    if (const PdfStatus staged = writePdfBytesToPrivateFile(*result, path.value()); !staged.ok()) {
        run.discardStaged(path.value());
        // A disk that refused it is named in the system's words.
        return toolFailure(outputFailure(staged.error()));
    }
    noteKeptUnreadable(run, carried);
    notePartialPages(run, serialisedPages.partialPages);
    return {};
}

QString zipArchiveBaseName(const QStringList& paths)
{
    if (paths.isEmpty())
        return {};
    const QString first = QFileInfo(paths.first()).completeBaseName();
    return paths.size() > 1 ? first + QStringLiteral(" +") + QString::number(paths.size() - 1) : first;
}

QStringList zipEntryNames(const QStringList& paths)
{
    QStringList names;
    QSet<QString> taken;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        QString name = info.fileName();
        for (int n = 2; taken.contains(name.toLower()); ++n) {
            name = info.suffix().isEmpty() ? QStringLiteral("%1 (%2)").arg(info.completeBaseName()).arg(n)
                                           : QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix());
        }
        taken.insert(name.toLower());
        names.append(name);
    }
    return names;
}

ToolStatus zipPDFFiles(ToolRun& run, const QStringList& paths)
{
    if (paths.isEmpty())
        return fail(Strings::toolsErrCannotOpen());
    run.report(0.3);
    const QStringList names = zipEntryNames(paths);
    std::vector<MiniZip::Entry> entries;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        if (auto s = run.check(); !s)
            return s;
        QFile file(paths[i]);
        if (!file.open(QIODevice::ReadOnly))
            return toolFailure(ToolEngineError::platform(file.errorString()));
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return toolFailure(ToolEngineError::platform(file.errorString()));
        entries.push_back({names[i], std::move(bytes)});
    }
    auto path = run.stageFile(zipArchiveBaseName(paths), QStringLiteral("zip"));
    if (!path.ok())
        return toolFailure(path.error());
    const auto written = MiniZip::write(entries, path.value());
    if (!written.ok()) {
        run.discardStaged(path.value());
        return toolFailure(ToolEngineError::platform(written.error()));
    }
    return {};
}

} // namespace davu
