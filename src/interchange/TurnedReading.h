#pragma once
// Models read from other programs' annotations hold their drawings as the
// page showed them when they were read: a picture turned with the page, a
// text box set along it, what stays upright hung from its corner. Where the
// window turns a page (the page manager's Rotate), those the user left as
// they were are read again from what they were read from, on the page as it
// turns now: the reading a file holding that turn gets. The canvas, the
// thumbnails, a save and every drawn output then show them as readers show
// that file.
#include "interchange/NativeOriginals.h"
#include "model/AnyAnnotation.h"
#include "platform/pdf/PdfDocument.h"

#include <set>
#include <vector>

namespace davu {

class ImageStorageService;

namespace TurnedReading {

// `turned`: pages of `document` that turn otherwise than when their models
// were read; `originals` name annotations of `document` on no page, as an
// open document's are once read into models. Each model on those pages that
// stands as it was read is replaced by the model read again from its
// original there, with the same id and dates, and its original takes that
// reading. One that cannot be read again stays as it is. The pages list
// the originals only while they are read.
void readAgain(const PdfDocument& document, const std::set<int>& turned, std::vector<AnyAnnotation>& models,
               NativeOriginals& originals, ImageStorageService* images);

} // namespace TurnedReading
} // namespace davu
