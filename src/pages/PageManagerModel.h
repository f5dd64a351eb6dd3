#pragma once
// The page manager's working copy: the pages in their new order with the
// annotations lying on them, the selection and the filter. It never touches
// the open document; buildResult() makes a new one. A page the document
// cannot read is an item of its own (PageItem::unreadable) that moves and
// goes like the others and stays as the file holds it.
#include "pages/PageItem.h"
#include "pages/PageManagerResult.h"

#include <QImage>
#include <QList>
#include <QSet>
#include <QStringList>

namespace davu {

class ImageStorageService;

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
    // Pages of an added file that cannot be read (0-based): nothing of
    // them can be copied, so they are left out.
    struct LeftOut {
        QString path;
        QList<int> pages;
    };
    // Every page that can be read of every PDF file that opens, in order;
    // returns how many. The pages left out are added to `leftOut`.
    int addPdfPages(const QStringList& paths, QList<LeftOut>* leftOut = nullptr);

    // Of `positions`, those of pages that cannot be read, which cannot be
    // turned, duplicated or exported.
    QList<int> unreadableAmong(const QList<int>& positions) const;
    // Pages that cannot be read are left as they are.
    void rotateSelected();
    void duplicateSelected();
    // False when nothing is selected or every page is: a document keeps one page.
    bool canDeleteSelection() const;
    void removeSelected();

    // Changes when the page turns or its annotation count changes.
    static QString thumbnailKey(const PageItem& item);
    // The item's annotations as its card draws them: as the editor's canvas
    // shows them (ReadersLook::shown), a copy's as the annotation it copies.
    std::vector<AnyAnnotation> shownAnnotations(const PageItem& item) const;

    // A new document with the items' pages in order and the annotations moved
    // to their pages' new indexes, carrying what the document carries and
    // what the annotations were read from (see PageItemsDocument::build);
    // annotations that were on no page of the document are kept as they
    // were, without what they were read from. For a damaged document, whose
    // saves append to its file, the file's own page tree changed in place
    // instead (PageItemsInPlace::build); where that cannot be done soundly
    // it fails, saying why (NotInPlace, or PagesUnreadable for a page that
    // cannot be read and would have to move where the damage keeps it,
    // naming the document's pages in the way), and nothing is made.
    // Other programs' annotations on pages turned here that the user left
    // as read are read again as the turned page shows them (TurnedReading),
    // their pictures kept in `images`.
    PdfResult<PageManagerResult> buildResult(ImageStorageService* images = nullptr) const;

private:
    PdfResult<PageManagerResult> buildDocument() const;

    PdfDocument m_source;
    PdfDocument m_scratch; // blank and image pages made here
    QList<PdfDocument> m_imported;
    QList<PageItem> m_items;
    std::vector<AnyAnnotation> m_orphans;
    // How the annotations read from `source` show, taken while the manager
    // opens, as the editor takes it; copies made here are added.
    AnnotationShowing m_showing;
    QSet<QUuid> m_selected;
    PageFilter m_filter = PageFilter::all;
    bool m_didChange = false;
};

} // namespace davu
