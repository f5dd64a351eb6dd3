// The steps that follow a save on the written file: voice notes and attached
// files go in by incremental update, then translucent markup gets its /CA.
// A protected file gets them through a decrypted copy in memory.
#include "interchange/NativePDFAnnotationConverter.h"

#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/PDFSoundEmbedder.h"
#include "model/AttachmentStorageService.h"
#include "model/AudioStorageService.h"
#include "platform/core/Log.h"

#include "platform/core/Paths.h"

#include <QFile>
#include <QFileInfo>

#include <limits>
#include <set>

namespace davu::NativePDFAnnotationConverter {

namespace {

// The path when a file is there.
std::optional<QString> stored(const std::optional<QString>& path)
{
    // isFile is false for a folder as well as for a missing path, so what comes back named an
    // ordinary file at the time of the check.
    return path && QFileInfo(*path).isFile() ? path : std::nullopt;
}

} // namespace

namespace {

// What the two embedders take as input, gathered in one pass. The sizes of these lists become the
// expected counts in FinishedFile.
struct MediaItems {
    std::vector<PDFSoundEmbedder::Item> voiceNotes;
    std::vector<PDFFileAttachmentEmbedder::Item> attachments;
};

// Voice notes and attached files whose stored file is there.
MediaItems mediaItems(const std::vector<AnyAnnotation>& annotations)
{
    MediaItems items;
    const AudioStorageService audio;
    const AttachmentStorageService files;
    for (const AnyAnnotation& model : annotations) {
        // The embedders take the page as an int, so an index that would not survive the narrowing
        // below is passed over here.
        if (model.pageIndex() < 0 || model.pageIndex() > std::numeric_limits<int>::max())
            continue;
        if (const AudioAnnotation* note = model.as<AudioAnnotation>()) {
            // An item whose stored file is gone is left out of the expected count too. A gap
            // between expected and embedded counts therefore points to the embedding step, not to
            // a file missing from storage.
            if (const std::optional<QString> file = stored(audio.pathForName(note->audioFileName)))
                items.voiceNotes.push_back({int(note->pageIndex), note->bounds, *file, note->color, note->duration});
        } else if (const FileAttachAnnotation* attachment = model.as<FileAttachAnnotation>()) {
            if (const std::optional<QString> file = stored(files.pathForName(attachment->fileName)))
                items.attachments.push_back(
                    {int(attachment->pageIndex), attachment->bounds, *file, attachment->displayName, attachment->color});
        }
    }
    return items;
}

// Numbers of the objects the updates appended after `originalSize` bytes
// define, newest section first.
QList<int> appendedObjects(const QByteArray& bytes, qsizetype originalSize)
{
    using E = PDFFileAttachmentEmbedder;
    // Follows the chain of cross-reference sections backwards from the newest until one starts
    // before originalSize. With an original of 1000 bytes and sections at 1800, 1400 and 600, the
    // first two are read and the third ends the walk.
    QList<int> numbers;
    const std::optional<E::Trailer> trailer = E::readTrailer(bytes);
    std::optional<int64_t> offset = trailer ? std::optional<int64_t>(trailer->prevStartxref) : std::nullopt;
    std::set<int64_t> visited;
    // An offset already visited also ends the loop, so a chain that points back to itself cannot
    // run forever.
    while (offset && *offset >= originalSize && visited.insert(*offset).second) {
        const auto section = E::readXrefSection(bytes, *offset);
        if (!section)
            break;
        // Object 0, entries without a position and numbers too large for int are skipped. An
        // object defined again by several updates is listed once.
        for (const auto& [num, at] : section->first)
            if (at && num > 0 && num <= std::numeric_limits<int>::max() && !numbers.contains(int(num)))
                numbers.append(int(num));
        offset = section->second;
    }
    return numbers;
}

} // namespace

// Changes the file at the path in place. The steps run in turn on that same file, so the
// attachments are added to one that may already hold the voice notes. The opacity step runs even
// when there is no media. Embedding shortfalls show as counts below the expected ones.
FinishedFile finishWrittenFile(const QString& path, const std::vector<AnyAnnotation>& annotations)
{
    FinishedFile result;
    const MediaItems items = mediaItems(annotations);
    const std::vector<PDFSoundEmbedder::Item>& voiceNotes = items.voiceNotes;
    const std::vector<PDFFileAttachmentEmbedder::Item>& attachments = items.attachments;
    result.expectedVoiceNotes = int(voiceNotes.size());
    result.expectedAttachments = int(attachments.size());
    if (!voiceNotes.empty())
        result.voiceNotes = PDFSoundEmbedder::embed(voiceNotes, path);
    if (!attachments.empty())
        result.attachments = PDFFileAttachmentEmbedder::embed(attachments, path);
    result.patchedMarkups = PDFFileAttachmentEmbedder::patchMarkupOpacity(path);
    if (result.patchedMarkups >= 1)
        davuLog("[PDFExport]", "Patched /CA on %d markup annotation(s)", result.patchedMarkups);
    return result;
}

// The in-memory counterpart of finishWrittenFile, changing the caller's bytes directly. It does
// not run the opacity step, so patchedMarkups keeps its initial value.
FinishedFile embedMediaInto(QByteArray& bytes, const std::vector<AnyAnnotation>& annotations)
{
    FinishedFile result;
    const MediaItems items = mediaItems(annotations);
    result.expectedVoiceNotes = int(items.voiceNotes.size());
    result.expectedAttachments = int(items.attachments.size());
    if (!items.voiceNotes.empty())
        result.voiceNotes = PDFSoundEmbedder::embedInto(items.voiceNotes, bytes);
    if (!items.attachments.empty())
        result.attachments = PDFFileAttachmentEmbedder::embedInto(items.attachments, bytes);
    return result;
}

// Reads the file, unlocks it, embeds into a decrypted copy, carries the new objects back into the
// opened document and writes that out protected. The path is only read until the last step, so a
// failure before then leaves the file as it was.
SaveResult<FinishedFile> finishProtectedFile(const QString& path, const std::vector<AnyAnnotation>& annotations,
                                             const std::optional<QString>& password)
{
    using R = SaveResult<FinishedFile>;
    auto failed = [](SaveErrorReason reason, const char* detail) {
        davuLog("[PDFExport]", "Protected media embedding failed: %s", detail);
        return R::failure(SaveError{reason, QString::fromLatin1(detail)});
    };
    FinishedFile result;
    const MediaItems items = mediaItems(annotations);
    result.expectedVoiceNotes = int(items.voiceNotes.size());
    result.expectedAttachments = int(items.attachments.size());
    // With nothing to embed the call succeeds before the file is opened, so no password is needed.
    if (items.voiceNotes.empty() && items.attachments.empty())
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(SaveErrorReason::WriteFailed, "the written file cannot be read");
    PdfResult<PdfDocument> opened = PdfDocument::openData(file.readAll());
    file.close();
    if (!opened.ok())
        return failed(SaveErrorReason::VerificationFailed, "the written file does not open");
    PdfDocument document = opened.value();
    // The password is tried only when the document is locked; a locked one without a password
    // fails at once.
    if (document.isLocked() && (!password || !document.unlock(*password)))
        return failed(SaveErrorReason::DocumentLocked, "the written file does not open with its password");
    // Embedded first, into a decrypted copy in memory whose objects carry
    // the protected file's numbers; then protected with the file's own keys.
    PdfWriteOptions decrypted;
    decrypted.encryption = PdfEncryption::None;
    // replaceObjects later moves objects back by number. If the copy were renumbered, those
    // numbers would name different objects in the protected document.
    decrypted.keepObjectNumbers = true;
    PdfResult<QByteArray> plain = document.writeToData(decrypted);
    if (!plain.ok())
        return failed(SaveErrorReason::EncodeFailed, "no decrypted copy");
    QByteArray withMedia = plain.value();
    result.voiceNotes = PDFSoundEmbedder::embedInto(items.voiceNotes, withMedia);
    result.attachments = PDFFileAttachmentEmbedder::embedInto(items.attachments, withMedia);
    // Nothing went in, so there is nothing to carry back and the file is not rewritten. This still
    // counts as success; the caller sees the shortfall in the expected counts.
    if (result.voiceNotes + result.attachments == 0)
        return result;
    // withMedia is a separate value, so plain still has its size from before the embedding. That
    // size is the boundary: if it is 5000, sections at offset 5000 or later came from the
    // embedders.
    const QList<int> numbers = appendedObjects(withMedia, plain.value().size());
    if (numbers.isEmpty() || !document.replaceObjects(withMedia, numbers).ok())
        return failed(SaveErrorReason::MediaFailed, "the embedded media cannot be carried over");
    // Written from the opened document, which now holds the media objects, and with default
    // options instead of the decrypting ones used for the copy.
    PdfResult<QByteArray> protectedBytes = document.writeToData();
    if (!protectedBytes.ok())
        return failed(SaveErrorReason::EncryptionFailed, "the file cannot be protected again");
    if (!Paths::writeFileAtomically(path, protectedBytes.value()).ok())
        return failed(SaveErrorReason::WriteFailed, "the protected file cannot be written");
    return result;
}

} // namespace davu::NativePDFAnnotationConverter
