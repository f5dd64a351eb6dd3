// The steps that follow a save on the written file: voice notes and attached
// files go in by incremental update, then translucent markup gets its /CA.
#include "interchange/NativePDFAnnotationConverter.h"

#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/PDFSoundEmbedder.h"
#include "model/AttachmentStorageService.h"
#include "model/AudioStorageService.h"
#include "platform/core/Log.h"

#include <QFileInfo>

#include <limits>

namespace davu::NativePDFAnnotationConverter {

namespace {

// The path when a file is there.
std::optional<QString> stored(const std::optional<QString>& path)
{
    return path && QFileInfo(*path).isFile() ? path : std::nullopt;
}

} // namespace

FinishedFile finishWrittenFile(const QString& path, const std::vector<AnyAnnotation>& annotations)
{
    FinishedFile result;
    std::vector<PDFSoundEmbedder::Item> voiceNotes;
    std::vector<PDFFileAttachmentEmbedder::Item> attachments;
    const AudioStorageService audio;
    const AttachmentStorageService files;
    for (const AnyAnnotation& model : annotations) {
        if (model.pageIndex() < 0 || model.pageIndex() > std::numeric_limits<int>::max())
            continue;
        if (const AudioAnnotation* note = model.as<AudioAnnotation>()) {
            if (const std::optional<QString> file = stored(audio.pathForName(note->audioFileName)))
                voiceNotes.push_back({int(note->pageIndex), note->bounds, *file, note->color, note->duration});
        } else if (const FileAttachAnnotation* attachment = model.as<FileAttachAnnotation>()) {
            if (const std::optional<QString> file = stored(files.pathForName(attachment->fileName)))
                attachments.push_back(
                    {int(attachment->pageIndex), attachment->bounds, *file, attachment->displayName, attachment->color});
        }
    }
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

} // namespace davu::NativePDFAnnotationConverter
