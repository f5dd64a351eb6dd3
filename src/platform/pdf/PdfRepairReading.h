#pragma once

// Internal to src/platform/pdf: a document's own file read again as
// Repair reads it (what MuPDF's reading gave up, read leniently), for a copy
// of the document's pages that meets an object the document cannot read.

#include <functional>
#include <memory>

#include "PdfDocument.h"
#include "PdfObjectCopier.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

// For a copier of `source`'s objects (PdfObjectCopier::readAgainFrom): the
// source's file read as Repair reads it, made when first asked for and kept
// for as long as the copier keeps the function. It numbers the file's
// objects as the source does. None for a document without a file or bytes
// of its own, or whose file changed on disk since it was opened.
std::function<PdfObjectCopier::ReadAgain()> readAgainOf(const std::shared_ptr<PdfDocumentState>& source);

// `source`'s file read so at once (a null document where there is nothing
// to read again), for a write of it; the caller holds its lock.
struct RepairReading {
    PdfDocument document;
    int fileObjects = 0; // the file's own objects are numbered below this
};
RepairReading readAsRepairReads(PdfDocumentState& source);

} // namespace detail
} // namespace davu
