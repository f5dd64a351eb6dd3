#pragma once

// Internal to src/platform/pdf: a document's pages read from its page tree,
// each as the tree counts it, and as a PdfPageSource reads them for each
// document made of them (PdfAssembly.h).

#include <QList>

#include <memory>
#include <unordered_set>
#include <vector>

#include "base/MuContext.h"
#include "PdfCatalogIndex.h"
#include "base/PdfTreePages.h"

namespace davu {

struct PdfDocumentState;

namespace detail {

struct PdfPageScan {
    std::vector<int> numbers; // each page's object number; 0 for a page that cannot be read
    QList<int> unreadable;    // the indices of those pages
    // Every page that can be read and every annotation such a page lists:
    // what a copy leaves behind unless it copies that page (or another
    // page listing the annotation).
    std::unordered_set<int> leftBehind;
    // Every page that can be read is an object of its own, so each copy
    // finds it by its number; else each copy reads the tree again.
    bool numbered = true;
    // Where the outline and the named destinations lead.
    PdfCatalogIndex catalog;
};

// Reads `state`'s pages; the caller holds no lock of it.
std::shared_ptr<const PdfPageScan> readPageScan(PdfDocumentState& state);

} // namespace detail
} // namespace davu
