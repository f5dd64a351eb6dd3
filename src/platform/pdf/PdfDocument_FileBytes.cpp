// Whether the files a document reads still hold what it read: its own
// file, and those its pages were copied from (PdfFileSource.h). Another
// program's update appended to a file leaves every byte the document read
// where it was; a file rewritten in place does not.
#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"
#include "base/PdfFileSource.h"

namespace davu {

namespace {

// The files `d` reads from, taken under its lock: each is then read
// without it.
std::vector<std::shared_ptr<PdfFileSource>> filesOf(const std::shared_ptr<PdfDocumentState>& d)
{
    const detail::PdfDocumentCall call(d, detail::PdfDocumentCall::WhileLocked::allowed);
    std::vector<std::shared_ptr<PdfFileSource>> files;
    if (!call)
        return files;
    if (d->file)
        files.push_back(d->file);
    if (d->borrowed)
        files.insert(files.end(), d->borrowed->files.begin(), d->borrowed->files.end());
    return files;
}

} // namespace

std::optional<QString> PdfDocument::readOwnFile(const std::function<void(QByteArrayView)>& sink) const
{
    std::shared_ptr<PdfFileSource> file;
    {
        const detail::PdfDocumentCall call(d, detail::PdfDocumentCall::WhileLocked::allowed);
        if (!call || !d->file)
            return std::nullopt;
        file = d->file;
    }
    const auto chunk = [&sink](const char* bytes, qint64 size) {
        if (sink)
            sink(QByteArrayView(bytes, size));
    };
    const std::optional<QByteArray> digest = file->readAsOpened(chunk);
    if (!digest)
        return std::nullopt;
    return QString::fromLatin1(digest->toHex());
}

bool PdfDocument::fileUnchanged() const
{
    for (const std::shared_ptr<PdfFileSource>& file : filesOf(d)) {
        if (!file->unchanged())
            return false;
    }
    return true;
}

bool PdfDocument::proveFileUnchanged() const
{
    for (const std::shared_ptr<PdfFileSource>& file : filesOf(d)) {
        if (!file->proveUnchanged())
            return false;
    }
    return true;
}

} // namespace davu
