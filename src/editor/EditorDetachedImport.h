#pragma once
// Reading a document's own annotations away from the UI thread. A copy of
// the document is read on a worker (the pictures of the appearances other
// programs drew are promised, each drawn from that copy when first wanted:
// see PendingPictures), and what it read comes back as models
// with the object numbers of their native annotations; the UI thread then
// pairs them with the open document's own annotations, which the rest of
// the load takes off the pages.
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "model/AnyAnnotation.h"
#include "model/BlendMode.h"
#include "platform/pdf/PdfDocument.h"

#include <QList>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace davu {

class ImageStorageService;

namespace EditorDetachedImport {

// One model read from the copy: its page, the object number of the native
// annotation it came from and of those folded into it (a text box's frame).
struct Read {
    AnyAnnotation model;
    int page;
    int source;
    QList<int> folded;
    // How readers draw it and how it blends, taken from the copy.
    std::optional<AnyAnnotation> readersLook;
    BlendMode blendMode = BlendMode::normal;
    // The fingerprints of its source and folded annotations (see
    // ExtractedAnnotation), taken from the copy.
    QList<QString> fingerprints;
};

// Any thread: the annotations of a copy of `document` (cloned here, read
// and dropped on this thread). Nothing when no copy could be made, or when
// `stopped` said yes before the read was done: the read then ends at the
// next page, and the pictures it promised are withdrawn.
std::optional<std::vector<Read>> readCopy(const PdfDocument& document, ImageStorageService* images,
                                          const NativePDFAnnotationConverter::StopTest& stopped = {});

// UI thread: the reads, moved out of `reads`, with the native annotations
// of `document` they came from, added to `into`. A read whose annotations
// that page does not list (the document changed meanwhile) is left out,
// its picture removed from `images`, and its annotation stays on the page.
void pairInto(const PdfDocument& document, std::span<Read> reads, ImageStorageService* images,
              std::vector<NativePDFAnnotationConverter::ExtractedAnnotation>& into);

// Any thread: the pictures `names` still promised, made now, until
// `stopped` says yes.
void makePictures(const std::vector<QString>& names, ImageStorageService& images,
                  const NativePDFAnnotationConverter::StopTest& stopped = {});

// Any thread: the pictures `names` still promised, made on the one thread
// that fills them in behind the window at a low priority (not kept in the
// cache: thousands of them), until `stopped` says yes; then `done` runs on
// that thread.
void makePicturesBehind(std::vector<QString> names, std::shared_ptr<ImageStorageService> images,
                        NativePDFAnnotationConverter::StopTest stopped, std::function<void()> done);

// Any thread: withdraws or removes the pictures of reads that are dropped.
void discard(const std::vector<Read>& reads, ImageStorageService& images);
void discard(const AnyAnnotation& model, ImageStorageService& images);

} // namespace EditorDetachedImport
} // namespace davu
