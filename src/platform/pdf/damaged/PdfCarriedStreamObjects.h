#pragma once

// Internal to src/platform/pdf/damaged: the other objects of a damaged
// object stream, carried in an update that rewrites one of its objects.
//
// Some readers (pdf.js) parse every object of an object stream before
// returning the one asked for, and fail the whole fetch when one of them
// does not parse, as the objects past a flipped bit in its Flate data do.
// Such a reader may read a file's damaged object stream only because its
// first fetch, failing, kept the objects it parsed on the way; an update
// that rewrites the object of that first fetch (a page the user marked)
// leaves the next fetch to fail, and the page it wanted is lost. So while
// the update is written, the stream's other objects that parse whole from
// the leading part of its data that inflates before zlib's first error
// (which every reader reads alike) are changes of the document, written as
// plain objects the update's section names; the rest stay as the file holds
// them. Object streams whose data inflates whole are left alone.

#include <map>
#include <optional>
#include <vector>

#include <QByteArray>

#include "platform/pdf/base/MuContext.h"
#include "platform/pdf/base/PdfObjectReader.h"

namespace davu::detail {

// Takes out of the update's section of `doc` the objects numbered in
// `carried`, which a write carried: the document as it was before.
void dropCarriedObjects(fz_context* ctx, pdf_document* doc, const std::vector<int>& carried);

class PdfCarriedStreamObjects {
public:
    // For the update of `doc` about to be written: every object of the
    // file's own (numbered below `fileLength`) that the update rewrites and
    // the file keeps in an object stream whose data is damaged brings in
    // that stream's readable objects the update does not write already.
    PdfCarriedStreamObjects(fz_context* ctx, pdf_document* doc, int fileLength);
    // The document as it was: the objects carried are no changes of it.
    ~PdfCarriedStreamObjects();
    PdfCarriedStreamObjects(const PdfCarriedStreamObjects&) = delete;
    PdfCarriedStreamObjects& operator=(const PdfCarriedStreamObjects&) = delete;

private:
    fz_context* m_ctx;
    pdf_document* m_doc;
    std::vector<int> m_carried;
};

} // namespace davu::detail
