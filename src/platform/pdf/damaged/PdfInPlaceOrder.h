#pragma once

// Internal to src/platform/pdf: where the pages a document shows stand in
// its page tree as MuPDF reads it, and which of them stay where they stand
// when the pages take a new order (arrangeTreeInPlace, PdfDamagedFile.h).

#include <vector>

#include "platform/pdf/base/PdfPageTreeEdits.h"

namespace davu::detail {

// Where each page the document showed stands in the tree: its leaf, and a
// key that orders it among the leaves. A page by its object (the k-th place
// of an object listed twice at its k-th leaf); a run of pages without one
// (which the document could not read) at the leaves no page took between
// its neighbours' leaves, when there are as many; else at no leaf (-1: a
// page the tree does not hold), keyed between its neighbours.
struct PdfShownPlaces {
    std::vector<int> leaf;
    std::vector<double> key;
};

PdfShownPlaces shownPlaces(const std::vector<PdfTreeLeaf>& leaves, const std::vector<int>& shown);

// Whether the document shows the pages the tree holds in the tree's order.
bool shownInTreeOrder(const PdfShownPlaces& places);

// Of the kept pages (positions in the new order, `keys` their places in
// the tree), those that stay where they stand: the longest run in tree
// order, every page the tree does not hold (`fixed`) in it. False when no
// such run holds all of those; `staying` then holds the longest run all
// the same.
bool chooseStaying(const std::vector<double>& keys, const std::vector<char>& fixed, std::vector<char>& staying);

} // namespace davu::detail
