#include "doctools/CompressionEngines.h"

#include "doctools/OutputNaming.h"
#include "doctools/PagePlacement.h"
#include "doctools/ToolRun.h"
#include "pdfedit/PDFCompressor.h"
#include "pdfraw/MiniZip.h"
#include "platform/pdf/PdfBytesWrite.h"
#include "platform/pdf/PdfCarriedPageObjects.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfOutputProtection.h"
#include "strings/Strings.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstring>
#include <functional>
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

// What a compressed copy is written from: the document, or where it has
// pages it cannot read, its file read again as Repair reads it, the pages
// placed as Repair places them.
struct CompressedSource {
    std::optional<PdfDocument> document; // none: the pages in `unread` would be lost
    QList<int> carried;                  // read again from the file's bytes
    QList<int> unread;
};

// The object number of each page of `document`, found in one walk.
QList<int> pageObjects(const PdfDocument& document)
{
    QList<int> numbers;
    for (const PdfPage& page : document.pages())
        numbers.append(page.isNull() ? 0 : PdfObject::pageDictionary(page).objectNumber());
    return numbers;
}

// Whether each page object `placed` puts in a place the document cannot
// read (`unreadable`; `shown` gives the others) stands, by its number,
// between the pages the document reads on either side of it, as the file's
// producer numbered its pages. One the tree lost at another place would
// move pages for every reader.
bool placedInTheFilesOrder(const QList<int>& shown, const QList<int>& placed, const QList<int>& unreadable)
{
    for (int i : unreadable) {
        int before = i - 1;
        while (before >= 0 && unreadable.contains(before))
            --before;
        int after = i + 1;
        while (after < shown.size() && unreadable.contains(after))
            ++after;
        if ((before >= 0 && shown[before] >= placed[i]) || (after < shown.size() && shown[after] <= placed[i]))
            return false;
    }
    return true;
}

// Every page `document` reads keeps its place and its page object in the
// reading; a place the document cannot read gets the page object the file
// holds there that the tree no longer reaches (a damaged /Kids entry), as
// Poppler reads such a file. Where a page still cannot be read or the file
// holds none for a place (it would come out empty), or the reading would
// count or place the pages otherwise, there is no source.
CompressedSource compressedSource(const PdfDocument& document)
{
    CompressedSource source;
    const QList<int> unreadable = document.unreadablePages();
    source.unread = unreadable;
    if (unreadable.isEmpty()) {
        source.document = document;
        return source;
    }
    PdfResult<PdfDocument> reading = document.readAgainAsRepairReads();
    if (!reading.ok() || reading.value().isLocked())
        return source;
    // A private copy: placing the pages changes nothing of the document.
    PdfDocument again = reading.value();
    const QList<int> emptied = again.mendPageTree();
    const QList<int> shown = pageObjects(document);
    const QList<int> placed = pageObjects(again);
    if (placed.size() != shown.size())
        return source;
    if (const QList<int> still = again.unreadablePages(); !still.isEmpty()) {
        source.unread = still;
        return source;
    }
    QList<int> blank;
    for (int i : unreadable) {
        if (emptied.contains(i))
            blank.append(i);
    }
    if (!blank.isEmpty()) {
        source.unread = blank;
        return source;
    }
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (!unreadable.contains(int(i)) && placed[i] != shown[i])
            return source;
    }
    if (!placedInTheFilesOrder(shown, placed, unreadable))
        return source;
    source.carried = unreadable;
    source.document = again;
    return source;
}

// The document written whole under its own numbers and compressed, the
// objects of the pages it cannot read carried after it as the file holds
// them. Nothing where the copy would not read as the document does: a page
// it reads at another place or not at all, another count of pages. The
// pages written without an object nothing could read go into `partial`.
std::optional<QByteArray> compressedCarryingHeldPages(const PdfDocument& document, const QString& sourcePath,
                                                      const std::function<std::optional<QByteArray>(const QByteArray&)>& compress,
                                                      QList<int>* partial)
{
    const std::optional<QByteArray> source = readSource(sourcePath);
    if (!source)
        return std::nullopt;
    PdfWriteOptions numbered;
    numbered.layout = PdfLayout::Classic;
    numbered.keepObjectNumbers = true;
    PdfWritten made;
    const PdfResult<QByteArray> serialised = document.writeToData(numbered, &made);
    if (!serialised.ok())
        return std::nullopt;
    // A page carried as the file holds it is not one written without parts.
    *partial = made.partialPages;
    partial->removeIf([&document](int page) { return document.unreadablePages().contains(page); });
    const std::optional<QByteArray> compressed = compress(serialised.value());
    if (!compressed)
        return std::nullopt;
    const QList<int> shown = pageObjects(document);
    QList<int> read = shown;
    read.removeAll(0);
    std::optional<QByteArray> carried = withUnreadPagesCarried(*source, *compressed, read);
    if (!carried)
        return std::nullopt;
    const PdfResult<PdfDocument> reopened = PdfDocument::openData(*carried);
    if (!reopened.ok() || reopened.value().isLocked())
        return std::nullopt;
    const QList<int> unread = document.unreadablePages();
    if (!checkWrittenDocument(reopened.value(), int(shown.size()), unread))
        return std::nullopt;
    const QList<int> placed = pageObjects(reopened.value());
    if (placed.size() != shown.size())
        return std::nullopt;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (!unread.contains(int(i)) && placed[i] != shown[i])
            return std::nullopt;
    }
    return carried;
}

ToolStatus stageCompressed(ToolRun& run, QByteArray result, qint64 sourceSize, const QString& baseName,
                           const QList<int>& carried, const QList<int>& partial);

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
    // file's bytes, each in its place, or else carried as the file holds
    // them; where neither holds, the tool stops.
    const CompressedSource placed = compressedSource(document);
    const qint64 sourceSize = fileSizeAtURL(sourcePath);
    const auto progress = [&run](double f) { run.report(f); };
    const auto compressed = [&](const QByteArray& bytes) -> std::optional<QByteArray> {
        CompressionResult made = compressPDFData(bytes, dpi[index], quality[index], progress);
        if (!made)
            return std::nullopt;
        return std::move(made).value().data;
    };
    if (!placed.document) {
        // Where they cannot be placed so, the document goes out whole under
        // its own numbers and the objects of those pages follow, carried in
        // an update as the file holds them: readers read them there as they
        // read them in the file. A protection put on afterwards would write
        // the copy anew, and a protected file's bytes are no plain objects.
        std::optional<QByteArray> carried;
        QList<int> partial;
        if (!document.isEncrypted() && run.protection().isNone())
            carried = compressedCarryingHeldPages(document, sourcePath, compressed, &partial);
        if (!carried)
            return fail(
                Strings::format(Strings::toolsErrCompressUnreadable(), baseName, Strings::pageList(placed.unread)));
        if (auto s = run.check(); !s)
            return s;
        return stageCompressed(run, *carried, sourceSize, baseName, document.unreadablePages(), partial);
    }
    const PdfDocument* source = &*placed.document;
    const int pages = source->pageCount();

    // A refused attempt is only a reason to try the next form of the file;
    // so is one that lost pages (the compressor reads a damaged file its own
    // way).
    std::optional<ToolStatus> lost;
    const auto attempt = [&](const QByteArray& bytes) -> std::optional<QByteArray> {
        std::optional<QByteArray> made = compressed(bytes);
        if (!made)
            return std::nullopt;
        if (auto whole = checkWrittenPages(*made, pages); !whole) {
            lost = whole;
            return std::nullopt;
        }
        return made;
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
    return stageCompressed(run, *result, sourceSize, baseName, placed.carried, serialisedPages.partialPages);
}

namespace {

ToolStatus stageCompressed(ToolRun& run, QByteArray result, qint64 sourceSize, const QString& baseName,
                           const QList<int>& carried, const QList<int>& partial)
{
    // The compressor's own bytes are the copy. A protected input's copy is
    // protected as the run publishes it before it is staged, in memory, so
    // that no plain copy of it reaches a disk.
    if (!run.protection().isNone()) {
        auto protectedBytes = run.protection().protectData(result);
        if (!protectedBytes.ok())
            return toolFailure(protectionFailure());
        result = std::move(protectedBytes).value();
    }
    // A copy that gains nothing is not kept.
    if (!compressionGainAccepted(sourceSize, result.size()))
        return {};
    auto path = run.stageFile(outputBaseName(baseName, Strings::toolsSuffixCompressed()), QStringLiteral("pdf"));
    if (!path.ok())
        return toolFailure(path.error());
    // Staged through the write path as bytes made elsewhere: a rewrite by
    // MuPDF would undo the compressor's layout.
    if (const PdfStatus staged = writePdfBytesToPrivateFile(result, path.value()); !staged.ok()) {
        run.discardStaged(path.value());
        // A disk that refused it is named in the system's words.
        return toolFailure(outputFailure(staged.error()));
    }
    noteKeptUnreadable(run, carried);
    notePartialPages(run, partial);
    return {};
}

} // namespace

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
