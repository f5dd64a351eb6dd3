#pragma once

// Internal to src/platform/pdf: what a document built from copied pages
// keeps of its sources' catalogs, and the mending after the copy, when
// references to pages that were not copied have become null.

#include <QByteArray>
#include <QList>

#include <unordered_set>

#include "base/MuContext.h"
#include "PdfCarriedNames.h"

namespace davu::detail {

// A page's label as its source numbers it.
struct PdfPageLabel {
    QByteArray style;  // the /S name; empty for a prefix without number
    QByteArray prefix; // the /P string as stored
    int number = 1;
    bool operator==(const PdfPageLabel&) const = default;
};

// The label ranges of `doc`'s /PageLabels: (first page index, range
// dictionary, borrowed) in page order. Empty when it has none. Plain
// C-style: runs under fz_try; `ranges` is filled as it goes.
struct PdfLabelRange {
    int start = 0;
    pdf_obj* dict = nullptr;
};
void readPageLabels(fz_context* ctx, pdf_document* doc, QList<PdfLabelRange>& ranges);
// The label of page `index` under `ranges` (decimal numbers from 1 without any).
PdfPageLabel labelOf(fz_context* ctx, const QList<PdfLabelRange>& ranges, int index);
// /PageLabels for pages labelled `labels` in order: a new range wherever the
// style or prefix changes or the numbers do not run on. Plain C-style.
void writePageLabels(fz_context* ctx, pdf_document* doc, const QList<PdfPageLabel>& labels);

// Removes the /Dest, or the GoTo /A, of `item` (an annotation or outline
// item) when its page was not copied, or when it names a destination that
// is not among `named` (the document's named destinations, as
// namedDestinationKeys reads them). True when it did.
int dropLostTarget(fz_context* ctx, pdf_obj* item, const DestinationKeys& named);
// Mends the outline under `root` (an indirect outline dictionary): items
// that lost their target (as dropLostTarget finds) and hold no items left
// are taken out, and the chains, parents and counts are rebuilt.
void mendOutline(fz_context* ctx, pdf_document* doc, pdf_obj* root, const DestinationKeys& named);
// A new outline root (indirect, the caller drops it) holding the top-level
// items of each of `roots` (an array of outline roots) one after another.
pdf_obj* joinOutlines(fz_context* ctx, pdf_document* doc, pdf_obj* roots);
// Form fields whose widgets all stayed behind are taken out of `fields`,
// and nulls out of every /Kids. With `listed` (the object numbers of the
// annotations the pages list), a widget that no page lists has stayed
// behind too. A field that never had a widget or kids stays.
void mendFields(fz_context* ctx, pdf_obj* fields, const std::unordered_set<int>* listed = nullptr);
// Takes out of the calculation order (/CO) of `form` (an /AcroForm
// dictionary) every entry that is not a field of its /Fields tree, such as
// the fields mendFields took out. Plain C-style: runs under fz_try.
void mendCalculationOrder(fz_context* ctx, pdf_document* doc, pdf_obj* form);

} // namespace davu::detail
