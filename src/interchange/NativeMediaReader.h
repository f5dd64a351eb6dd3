#pragma once
// Sound and file-attachment annotations read with their recordings and files
// through the document's own object access, so that cross-reference and
// object streams, inline file specifications and any stream filter read as
// every other reader sees them. Each result names the annotation it came
// from: exactly those leave the document, everything else stays and is saved.
#include "interchange/PDFFileAttachmentEmbedder.h"
#include "interchange/PDFSoundEmbedder.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"

#include <vector>

namespace davu::NativeMediaReader {

struct Sound {
    PdfAnnotation source;
    PDFSoundEmbedder::Recovered recovered;
};
struct File {
    PdfAnnotation source;
    PDFFileAttachmentEmbedder::Recovered recovered;
};
struct Media {
    std::vector<Sound> sounds;
    std::vector<File> files;
};

// Annotations listed on more than one page, files that are not embedded
// (an external file specification) and streams that do not decode are not
// read: they stay in the document as they are.
Media read(const PdfDocument& document);

// Where a voice note's or a file's icon shows on `page`: its rectangle, or,
// kept upright (NoRotate) on a turned page, upright from its corner.
QRectF shownRect(const PdfAnnotation& annotation, const PdfPage& page);

std::optional<PDFSoundEmbedder::Recovered> readSound(const PdfAnnotation& annotation, int pageIndex);
std::optional<PDFFileAttachmentEmbedder::Recovered> readFile(const PdfAnnotation& annotation, int pageIndex);

} // namespace davu::NativeMediaReader
