#pragma once
// Objects a document reads as nothing that a write of it carries as other
// readers read them. Where a bit flipped in an object stream's Flate data,
// MuPDF keeps only whole pieces of what inflates before the break, while
// Poppler, pdf.js and qpdf read on to it; an update that rewrites one of the
// stream's objects carries the others that parse whole before the break as
// plain objects, which every reader of the written file then reads. A check
// of the written file draws the document with those readings in place of
// the nothing it reads.
#include "PdfDocument.h"
#include "PdfObject.h"

#include <QByteArray>

#include <map>

namespace davu {

class PdfObjectsAsCarried {
public:
    explicit PdfObjectsAsCarried(PdfDocument document);

    // Object `number` as such a write carries it, where the document reads
    // it as nothing: its references lead into the document. A null object
    // where the document reads it (or changed it), or no write carries it.
    PdfObject object(int number);

private:
    PdfDocument m_document;
    // The part of each damaged object stream's data read so far.
    std::map<int, QByteArray> m_parts;
    std::map<int, PdfObject> m_objects;
};

} // namespace davu
