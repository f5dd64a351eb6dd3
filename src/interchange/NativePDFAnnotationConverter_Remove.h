#pragma once
// Taking the managed native annotations off an open document's pages in
// steps (removeManagedAnnotations is these steps in one go): every page is
// looked at first, since an annotation listed on two pages stays on both;
// then each page's own are chosen, which only reads; then they are taken
// off, page by page.
#include "interchange/NativePDFAnnotationConverter.h"
#include "platform/pdf/PdfPage.h"

#include <QHash>
#include <QList>

#include <optional>

namespace davu::NativePDFAnnotationConverter {

// A page with annotations and what it lists.
struct ListedPage {
    int index = 0;
    PdfPage page;
    QList<PdfAnnotation> annotations;
};

// How many times the pages list each annotation object, by object number.
using Listings = QHash<int, int>;

// The page `index` of `document` as it lists its annotations, counted into
// `listings`; nothing for a page that cannot be read.
std::optional<ListedPage> listPage(const PdfDocument& document, int index, Listings& listings);

// Of a listed page, what leaves it: the managed annotations `rebuilds` says
// were rebuilt (none listed twice anywhere), our own links, and the
// popups of what leaves. Reads only.
QList<PdfAnnotation> managedOn(const ListedPage& page, const Listings& listings, const RebuildTest& rebuilds);

// Those taken off the page; how many left it (a popup goes with its parent).
int takeOff(ListedPage& page, const QList<PdfAnnotation>& leaving);

} // namespace davu::NativePDFAnnotationConverter
