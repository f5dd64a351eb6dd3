#pragma once
// The page manager's working copy: the pages in their new order with the
// annotations lying on them, the selection and the filter. It never touches
// the open document; buildResult() makes a new one.
#include "pages/PageItem.h"
#include "pages/PageManagerResult.h"

#include <QImage>
#include <QList>
#include <QSet>
#include <QStringList>

namespace davu {

class PageManagerModel {
public:
    // `originals`: what the annotations read from `source` were read from.
    PageManagerModel(const PdfDocument& source, const std::vector<AnyAnnotation>& annotations,
                     const NativeOriginals& originals = {});

    const QList<PageItem>& items() const { return m_items; }
    const PdfDocument& source() const { return m_source; }
    const QSet<QUuid>& selectedIDs() const { return m_selected; }
    PageFilter filter() const { return m_filter; }
    void setFilter(PageFilter filter) { m_filter = filter; }
    bool didChange() const { return m_didChange; }

    // Positions in items() of what the grid shows, in order.
    QList<int> visibleIndexes() const;
    // Positions of the selected items, ascending.
    QList<int> selectedIndices() const;
    int indexOf(const QUuid& id) const;
    int annotatedCount() const;

    void toggleSelection(const QUuid& id);
    // Selects every visible item, or deselects them when all are selected.
    void toggleSelectAll();
    void clearSelection() { m_selected.clear(); }
    bool allVisibleSelected() const;

    // Moves the items at `from` so they stand, in their order, where the gap
    // before position `to` was.
    void moveItems(const QList<int>& from, int to);

    // Where added pages go: after the last selected item, else at the end.
    int insertPosition() const;
    // Inserts pages as new items there, clears the selection and shows all.
    void insertPages(const QList<PdfPage>& pages);
    // A white page the size of the last page's media box (612 × 792 without pages).
    PdfStatus addBlankPage();
    // One page per image; returns how many were added.
    int addImagePages(const QList<QImage>& images);
    // Every page of every PDF file that opens, in order, as the document
    // shows them (see shownPages); returns how many.
    int addPdfPages(const QStringList& paths);

    void rotateSelected();
    void duplicateSelected();
    // False when nothing is selected or every page is: a document keeps one page.
    bool canDeleteSelection() const;
    void removeSelected();

    // Changes when the page turns or its annotation count changes.
    static QString thumbnailKey(const PageItem& item);

    // A new document with the items' pages in order and the annotations moved
    // to their pages' new indexes, carrying what the document carries and
    // what the annotations were read from (see PageItemsDocument::build);
    // annotations that were on no page of the document are kept as they
    // were, without what they were read from. For a damaged document, whose
    // saves append to its file, the file's own page tree changed in place
    // instead wherever that can be done soundly (PageItemsInPlace::build).
    PdfResult<PageManagerResult> buildResult() const;

private:
    PdfResult<PageManagerResult> buildDocument() const;
    // The pages `document` shows, one per page it counts: a page it cannot
    // read is the page its file holds there, read again, or an empty page
    // made here standing in for one nothing is left of.
    QList<PdfPage> shownPages(const PdfDocument& document);

    PdfDocument m_source;
    PdfDocument m_scratch; // blank and image pages made here
    QList<PdfDocument> m_imported;
    QList<PageItem> m_items;
    std::vector<AnyAnnotation> m_orphans;
    QSet<QUuid> m_selected;
    PageFilter m_filter = PageFilter::all;
    bool m_didChange = false;
};

} // namespace davu
