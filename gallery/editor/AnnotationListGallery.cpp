// The annotation list panel: empty, and with annotations of every group with
// one row selected, light and dark.
#include "EditorGalleryLook.h"

#include "editor/panels/AnnotationListPanelView.h"
#include "model/AnnotationStore.h"
#include "model/AudioAnnotation.h"
#include "model/FileAttachAnnotation.h"
#include "model/FreeTextAnnotation.h"
#include "model/InkAnnotation.h"
#include "model/LinkAnnotation.h"
#include "model/ShapeAnnotation.h"
#include "model/StampAnnotation.h"
#include "model/StickyNoteAnnotation.h"
#include "model/TextMarkupAnnotation.h"

using namespace davu;

namespace {

// Makes an annotation of type K for the list. Only the shared base part is replaced by a fresh one
// with the page and a sample frame, so the fields K adds keep their defaults. The callback runs
// last and can therefore override either part.
template <typename K> AnyAnnotation listGalleryItem(qint64 page, const std::function<void(K&)>& fill = {})
{
    K value;
    static_cast<AnnotationBase&>(value) = AnnotationBase::fresh(page, QRectF(100, 100, 40, 40));
    if (fill)
        fill(value);
    return AnyAnnotation(value);
}

} // namespace

DAVU_GALLERY(AnnotationListPanel)
{
    // Declared before the two panels that are given its address, so it is destroyed after them.
    AnnotationStore store;
    AnnotationListPanelView empty;
    empty.resize(280, 420);
    empty.setStore(&store);
    gallery::shootLightAndDark(&empty, "annotation-list-empty", out);

    // The empty panel has been photographed by now, so filling the store it shares with the second
    // panel cannot alter that picture.
    store.addAnnotations({
        listGalleryItem<TextMarkupAnnotation>(0),
        listGalleryItem<TextMarkupAnnotation>(2, [](TextMarkupAnnotation& m) { m.markupType = TextMarkupType::underline; }),
        listGalleryItem<InkAnnotation>(0),
        listGalleryItem<ShapeAnnotation>(1),
        listGalleryItem<ShapeAnnotation>(4, [](ShapeAnnotation& s) { s.shapeType = ShapeType::circle; }),
        listGalleryItem<FreeTextAnnotation>(0, [](FreeTextAnnotation& t) { t.text = QStringLiteral("Check the totals"); }),
        listGalleryItem<StickyNoteAnnotation>(3, [](StickyNoteAnnotation& n) {
            n.text = QStringLiteral("Ask Đorđe about the second quarter figures before Friday");
        }),
        listGalleryItem<StampAnnotation>(1, [](StampAnnotation& s) { s.imageAssetName = QStringLiteral("ic_stamp_approved_classic"); }),
        listGalleryItem<AudioAnnotation>(2, [](AudioAnnotation& a) { a.duration = 83; }),
        listGalleryItem<FileAttachAnnotation>(5, [](FileAttachAnnotation& f) { f.displayName = QStringLiteral("budget-2026.xlsx"); }),
        listGalleryItem<LinkAnnotation>(6, [](LinkAnnotation& l) {
            // The link type is set along with the address, so the item is a web link whatever type
            // a new link starts with.
            l.linkType = LinkType::url;
            l.urlString = QStringLiteral("https://example.org/report");
        }),
    });
    AnnotationListPanelView panel;
    panel.resize(280, 520);
    panel.setStore(&store);
    panel.show();
    // Gives the panel time to build its rows before they are read below.
    gallery::settleEditorGallery();
    // Index 4 is the fifth row, so at least five must exist. The row is taken from the panel and
    // its id passed to the store, because the order on show need not be the order of adding.
    if (panel.rows().size() > 4)
        store.select(panel.rows()[4]->annotationID());
    gallery::shootLightAndDark(&panel, "annotation-list", out);
    // The last row selected: the list scrolls to it.
    store.select(panel.rows().back()->annotationID());
    // Taken from the same panel as the picture before, so the selection has moved from the earlier
    // row to the last one.
    gallery::shootLightAndDark(&panel, "annotation-list-scrolled", out);
}
