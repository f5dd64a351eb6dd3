/*
 * Maps page space to the canvas and runs the draw pass for annotations, previews and overlays.
 * Changes only request an update; paintEvent later calls drawContent, which reads the store
 * afresh, groups annotations by page, culls them against the dirty area and draws them through the
 * sprite cache. Drawing and redraw requests share one page mapping, so a marked region matches
 * what is painted there. The store, page view and other helpers are held weakly and locked for
 * each use, so code here has to allow for one being gone.
 */
#include "tools/canvas/AnnotationCanvasView.h"

#include "design/Theme.h"
#include "interchange/ReadersLook.h"
#include "model/AnnotationStore.h"
#include "model/ImageStorageService.h"
#include "model/PendingPictures.h"
#include "render/BlendComposition.h"
#include "render/CanvasExportDrawer.h"
#include "tools/state/EditorToolState.h"

#include <QHash>
#include <QPaintEvent>
#include <QPaintEngine>
#include <QPainter>
#include <cmath>

namespace davu {

AnnotationCanvasView::AnnotationCanvasView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    // Pairs with the NotMadeHere guard in paintEvent: a picture left out of one paint appears
    // through this update.
    PendingPictures::whenMadeElsewhere(this, [this] { update(); });
}

AnnotationCanvasView::~AnnotationCanvasView() = default;

void AnnotationCanvasView::attach(std::shared_ptr<PageGeometryProvider> pdfView)
{
    // The old observation ends before the new view is stored. Passing null therefore just
    // detaches, and no redraw is requested.
    m_observer.reset();
    m_pdfView = pdfView;
    if (!pdfView)
        return;
    // The callback belongs to the page view's observation, so it checks that the canvas still
    // exists before touching it.
    QPointer<AnnotationCanvasView> self(this);
    m_observer = pdfView->observe([self] {
        if (self)
            self->update();
    });
    update();
}

// ---- mapping ---------------------------------------------------------------

QPointF AnnotationCanvasView::viewOffset() const
{
    // The two widgets need not be parent and child, so the origin goes through global coordinates.
    // The offset is zero when there is no view widget, when it is this canvas, or when the two sit
    // in different windows.
    const auto view = m_pdfView.lock();
    QWidget* widget = view ? view->viewWidget() : nullptr;
    if (!widget || widget == this || widget->window() != window())
        return {};
    return mapFromGlobal(widget->mapToGlobal(QPointF(0, 0)));
}

double AnnotationCanvasView::drawingScale() const
{
    if (offscreen)
        return offscreen->scale;
    if (const auto view = m_pdfView.lock())
        return view->scaleFactor();
    return 1;
}

QTransform AnnotationCanvasView::pageToCanvasTransform(int page) const
{
    if (offscreen)
        return offscreen->transform;
    const auto view = m_pdfView.lock();
    // Without a mapping, every page point collapses to (0, 0), so mapped rectangles come out
    // empty.
    if (!view)
        return QTransform(0, 0, 0, 0, 0, 0);
    const QPointF shift = viewOffset();
    // Qt applies the left factor first: page to view, then the shift onto the canvas. Swapping
    // them would scale and rotate the shift too.
    return view->pageToViewTransform(page) * QTransform::fromTranslate(shift.x(), shift.y());
}

QPointF AnnotationCanvasView::convertPointFromPage(int page, const QPointF& p) const
{
    return pageToCanvasTransform(page).map(p);
}

QRectF AnnotationCanvasView::convertRectFromPage(int page, const QRectF& r) const
{
    // mapRect returns the upright bounding box, so on a page turned by 90 degrees a 100 by 50
    // rectangle comes out 50 by 100 at scale 1.
    return pageToCanvasTransform(page).mapRect(r.normalized());
}

QPointF AnnotationCanvasView::canvasPointFromView(const QPointF& viewPoint) const
{
    return viewPoint + viewOffset();
}

QRectF AnnotationCanvasView::visiblePageRect(int page) const
{
    const QRectF canvasBounds = rect();
    const auto view = m_pdfView.lock();
    if (!view && !offscreen)
        return canvasBounds;
    const QRectF box = view ? convertRectFromPage(page, view->pageGeometry(page).box) : QRectF();
    const QRectF r = canvasBounds.intersected(box);
    return r.isEmpty() ? canvasBounds : r;
}

// An offscreen canvas takes its rotation from its own transform, since that transform alone
// defines the mapping. The image service goes in as a plain pointer that does not keep it alive;
// callers here make a painter for each use instead of storing one.
AnnotationPainter AnnotationCanvasView::painterForPage(int page) const
{
    int rotation = 0;
    if (offscreen) {
        rotation = pageRotationOfTransform(offscreen->transform);
    } else if (const auto view = m_pdfView.lock()) {
        rotation = PageGeometry::normalisedRotation(view->pageGeometry(page).rotation);
    }
    return AnnotationPainter(pageToCanvasTransform(page), drawingScale(), rotation, m_images.lock().get());
}

QRectF AnnotationCanvasView::canvasRect(const AnyAnnotation& annotation, int page) const
{
    return painterForPage(page).canvasRect(annotation);
}

bool AnnotationCanvasView::showsAnnotation(const QUuid& id) const
{
    // With no flags to consult, everything counts as shown. hiddenAnnotationIDs is a separate
    // filter, applied in drawContent.
    const auto showing = m_showing.lock();
    return !showing || showing->shows(id);
}

Appearance AnnotationCanvasView::appearance() const { return viewAppearance(this); }

QColor AnnotationCanvasView::lockColor() { return QColor(142, 142, 147); }

QColor AnnotationCanvasView::snapGuideColor() { return QColor(229, 57, 155); }

QColor AnnotationCanvasView::dragLabelFill(Appearance appearance)
{
    return appearance == Appearance::dark ? QColor::fromRgbF(58 / 255.0, 58 / 255.0, 60 / 255.0, 0.96)
                                          : QColor::fromRgbF(31 / 255.0, 39 / 255.0, 51 / 255.0, 0.94);
}

// ---- feedback and redraw requests ------------------------------------------

void AnnotationCanvasView::setDragLabel(const std::optional<QString>& text, DragLabelKind kind)
{
    if (text == m_dragLabel && kind == m_dragLabelKind)
        return;
    m_dragLabel = text;
    m_dragLabelKind = kind;
    update();
}

void AnnotationCanvasView::clearDragFeedback()
{
    bool changed = false;
    // The kind is compared too, because a cleared label can still leave angle behind, and size is
    // the resting state.
    if (m_dragLabel || m_dragLabelKind != DragLabelKind::size) {
        m_dragLabel.reset();
        m_dragLabelKind = DragLabelKind::size;
        changed = true;
    }
    if (!snapGuideSegments.empty()) {
        snapGuideSegments.clear();
        changed = true;
    }
    if (changed)
        update();
}

void AnnotationCanvasView::setNeedsDisplay(const QRectF& r)
{
    // NaN passes isEmpty, as its comparisons are false, so the finite checks are needed before
    // rounding to integers.
    if (r.isEmpty() || !std::isfinite(r.width()) || !std::isfinite(r.height()))
        return;
    // Rounds outwards so partly covered pixels are repainted: a span from 10.4 to 20.2 becomes 10
    // to 21.
    update(r.toAlignedRect());
}

void AnnotationCanvasView::setNeedsDisplayForAnnotation(const AnyAnnotation& annotation)
{
    const auto view = m_pdfView.lock();
    if (!view || !view->hasPage(annotation.pageIndex()))
        return;
    // The selection frame reaches past the annotation: handles, the knob on
    // its stem and the drag label below it.
    const QRectF r = canvasRect(annotation, int(annotation.pageIndex()));
    // The first three terms match framePad, knobDistance and knobHalfSide of the selection frame;
    // change them together, or a moved frame leaves traces. At scale 1 or below the pad is 98, at
    // scale 2 it is 106.
    const double pad = 4 + 34 + 12 + 40 + std::max(drawingScale(), 1.0) * 8;
    setNeedsDisplay(r.adjusted(-pad, -pad, pad, pad));
}

// ---- drawing ---------------------------------------------------------------

void AnnotationCanvasView::drawAnnotation(const AnyAnnotation& annotation, QPainter& painter, int page) const
{
    painterForPage(page).drawAnnotation(annotation, painter);
}

void AnnotationCanvasView::paintEvent(QPaintEvent* event)
{
    // A picture not made yet is made on a worker; the canvas is drawn again then.
    const PendingPictures::NotMadeHere notMadeHere;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    drawContent(painter, event->rect());
}

void AnnotationCanvasView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}

// Also freezes the side of the rotation knob during a gesture, in selectionHandles and
// groupSelectionHandles. Without a tool state nothing counts as running.
bool AnnotationCanvasView::isInteracting() const
{
    const auto toolState = m_toolState.lock();
    return toolState && toolState->isInteracting();
}

void AnnotationCanvasView::drawContent(QPainter& painter, const QRectF& dirty)
{
    const auto store = m_store.lock();
    const auto view = m_pdfView.lock();
    if (!store || (!view && !offscreen))
        return;
    painter.save();
    painter.setClipRect(rect(), Qt::IntersectClip);
    // Culling uses the dirty part inside the canvas, while the painter itself is clipped only to
    // the canvas bounds.
    const QRectF area = dirty.intersected(rect());
    m_sprites.drawChangesDirectly = isInteracting();

    // Group by page, keeping the store's order within each page.
    QHash<qint64, std::vector<const AnyAnnotation*>> byPage;
    // These are pointers into the store's list, not copies, so nothing may change that list until
    // the page loop is done. The hash gives pages in no fixed order; only the order within a page
    // is kept.
    for (const AnyAnnotation& a : store->annotations())
        byPage[a.pageIndex()].push_back(&a);
    const int pageCount = view ? view->pageCount() : 0;
    const std::shared_ptr<const BlendModes> blendModes = m_blendModes.lock();
    const std::shared_ptr<const AnnotationShowing> showing = m_showing.lock();
    // The canvas lies over the drawn page: a blend mode mixes with it.
    const bool blends = blendModes && !blendModes->isEmpty() && painter.paintEngine()
                        && painter.paintEngine()->hasFeature(QPaintEngine::BlendModes);
    for (auto it = byPage.cbegin(); it != byPage.cend(); ++it) {
        if (it.key() < 0 || it.key() >= pageCount)
            continue;
        // Pages are not culled by their own box: an annotation moved partly
        // off its page still shows where it overhangs.
        AnnotationPainter pagePainter = painterForPage(int(it.key()));
        pagePainter.setVisibleArea(area);
        // What the file holds shows inside the page's crop box, as readers
        // show it; none when the page's box is not known.
        const std::optional<QRectF> cropBox =
            view ? std::optional<QRectF>(convertRectFromPage(int(it.key()), view->pageGeometry(int(it.key())).box))
                 : std::nullopt;
        for (const AnyAnnotation* model : it.value()) {
            if (hiddenAnnotationIDs.contains(model->id()) || (showing && !showing->shows(model->id())))
                continue;
            // Another program's annotation without a drawing of its own
            // shows as readers draw it.
            const std::optional<AnyAnnotation> look =
                showing ? ReadersLook::drawn(*model, *showing) : std::nullopt;
            // When a substitute look is used, this points into the optional above and is valid
            // only for this pass of the loop.
            const AnyAnnotation* a = look ? &*look : model;
            // Culled by the rotated extent, so a turned annotation is redrawn
            // wherever it shows.
            const QRectF extent = pagePainter.canvasRect(*a);
            // The margin lets edges that reach slightly past the extent still count: 4 at scale 1
            // or below, 8 at scale 3.
            const double pad = 2 + std::max(pagePainter.scale(), 1.0) * 2;
            if (!extent.adjusted(-pad, -pad, pad, pad).intersects(area))
                continue;
            const bool clipped = cropBox && showing && showing->clippedToPage.contains(a->id());
            if (clipped && !extent.adjusted(-pad, -pad, pad, pad).intersects(*cropBox))
                continue;
            const QPainter::CompositionMode mode = blends
                                                       ? compositionMode(blendModes->value(a->id(), BlendMode::normal))
                                                       : QPainter::CompositionMode_SourceOver;
            // The crop clip narrows the current clip and is undone after this annotation, so the
            // next one may overhang its page again.
            if (clipped) {
                painter.save();
                painter.setClipRect(*cropBox, Qt::IntersectClip);
            }
            m_sprites.draw(pagePainter, *a, painter, extent, mode);
            if (clipped)
                painter.restore();
        }
    }

    // Previews and overlays come after all pages, so they lie on top of annotations; the marquee
    // is drawn last and covers the rest.
    drawStrokePreview(painter);
    drawShapePreview(painter);
    drawTextMarkupPreview(painter);
    drawPolyPreview(painter);
    drawVertexEditHandles(painter);
    drawMeasurePreview(painter);
    drawActiveMeasureHandles(painter);

    if (const auto& id = store->selectedAnnotationID(); id && !hiddenAnnotationIDs.contains(*id)) {
        // The selected id is looked up again because its annotation or page may no longer exist;
        // then no overlay is drawn.
        if (const auto selected = store->annotationWithID(*id); selected && view && view->hasPage(selected->pageIndex()))
            drawSelectionOverlay(*selected, painter, int(selected->pageIndex()));
    }
    drawSnapGuides(painter);
    drawDragLabel(painter);
    drawGroupSelection(painter);
    drawMarquee(painter);
    painter.restore();
}

} // namespace davu
