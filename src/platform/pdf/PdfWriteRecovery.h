#pragma once

// Internal to src/platform/pdf: where a write or a copy of a damaged
// document takes what the document cannot read itself: its own file read
// again as Repair reads it (PdfDocument::lenientReading). The private copy a
// write mends (PdfWriteMending.h) takes from there the objects it cannot
// read and the pages it holds none of at their places; a page copier the
// objects of the pages it copies that it cannot read. So a page is written
// empty only where nothing of it can be read.

#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "MuContext.h"
#include "PdfDocument.h"
#include "PdfObjectCopier.h"

namespace davu::detail {

// Which of a lenient reading's pages goes to each of the `missing` places
// of a document (places it holds no page for, in order): the page the
// reading holds at that place, unless the document shows that page
// elsewhere (`shown`: its pages by the file's object numbers, 0 for none),
// else the next page the document shows nowhere, in the reading's order (a
// damaged node's /Count moved pages the document shows into the places of
// others). `reading` gives each of the reading's pages by the file's object
// number, 0 for a page the reading made, -1 where it holds none. -1 where no
// page is left for a place.
// For a copier of `source`'s objects (PdfObjectCopier::readAgainFrom): the
// source's file read again as Repair reads it, made when first asked for and
// kept for as long as the copier keeps the function.
std::function<PdfObjectCopier::ReadAgain()> readAgainOf(const std::shared_ptr<PdfDocumentState>& source);

std::vector<int> readingPagesFor(const std::vector<int>& reading, const std::vector<int>& missing,
                                 const std::vector<int>& shown);

class PdfWriteRecovery {
public:
    // The reading of `document` is made when first asked for.
    explicit PdfWriteRecovery(PdfDocument document);
    ~PdfWriteRecovery();
    PdfWriteRecovery(const PdfWriteRecovery&) = delete;
    PdfWriteRecovery& operator=(const PdfWriteRecovery&) = delete;

    // Each object of `numbers` that `copy` cannot read, or holds as null or
    // as a stream without bytes, becomes what the reading holds there: its references
    // kept by number (which name the same objects in both), its stream's
    // bytes as stored. Page tree nodes stay as the copy has them: its tree
    // is made again from its places. Returns how many.
    int putBackObjects(fz_context* ctx, pdf_document* copy, const std::set<int>& numbers);

    // readingPagesFor the reading of the document written.
    std::vector<int> pagesFor(const std::vector<int>& missing, const std::vector<int>& shown);

    // The reading's page `index` copied into `copy` with everything it
    // reaches; its object number there, 0 when it cannot be copied.
    int copyPage(fz_context* ctx, pdf_document* copy, int index);

    // The copy is written: what was made for it goes.
    void doneWith(pdf_document* copy);

private:
    const PdfLenientReading& reading();

    PdfDocument m_document;
    std::optional<PdfLenientReading> m_reading;
    pdf_document* m_copy = nullptr;
    std::unique_ptr<PdfObjectCopier> m_copier;
};

} // namespace davu::detail
