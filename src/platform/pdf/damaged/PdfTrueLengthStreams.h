#pragma once

// Internal to src/platform/pdf/damaged: streams whose /Length the file gives
// wrong, carried in an update with their true length.
//
// Rebuilding a damaged file's table, readers measure a stream whose
// /Length runs past its "endstream" up to that keyword (MuPDF, Poppler), or
// read the length otherwise than others (MuPDF keeps the low 32 bits of a
// longer number). An update whose section every reader
// follows sends them to the file's bytes as they are, and a reader then
// trusts the /Length the file gives: it reads past the stream's end, into
// the objects after it (the text of other pages on a page). So while the
// update is written, each such stream is a change of the document: its
// bytes up to its "endstream", with that length, written in the update and
// named by its section.

#include <vector>

#include "platform/pdf/MuContext.h"

namespace davu::detail {

class PdfTrueLengthStreams {
public:
    // For the update of `doc` about to be written: every stream of the
    // file's own (numbered below `fileLength`) that the document has read,
    // that the update does not rewrite, and whose /Length in the file's
    // bytes runs past its "endstream" (or is no length a reader can take).
    // Not one whose /Length ends short of it (mostly the keyword is what a
    // flipped bit took, and readers that trust the length read the stream
    // whole), nor an object or cross-reference stream, nor a protected
    // document's.
    PdfTrueLengthStreams(fz_context* ctx, pdf_document* doc, int fileLength);
    // The document as it was: the streams carried are no changes of it.
    ~PdfTrueLengthStreams();
    PdfTrueLengthStreams(const PdfTrueLengthStreams&) = delete;
    PdfTrueLengthStreams& operator=(const PdfTrueLengthStreams&) = delete;

private:
    fz_context* m_ctx;
    pdf_document* m_doc;
    std::vector<int> m_carried;
};

} // namespace davu::detail
