#pragma once

#include "model/AnnotationShowing.h"
#include "model/AnyAnnotation.h"
#include "model/BlendMode.h"
#include "tools/geometry/PageGeometryProvider.h"
#include "tools/geometry/SelectionHandleLayout.h"
#include "render/AnnotationPainter.h"
#include "tools/canvas/AnnotationSpriteCache.h"

#include <QColor>
#include <QSet>
#include <QUuid>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace davu {

class AnnotationStore;
class EditorToolState;
class ImageStorageService;
enum class Appearance;

// The transparent view over the page view that draws every annotation of the
// document, the tools' live previews and the selection overlays. It holds no
// annotation data: it reads the store. Its public fields are the preview and
// feedback state that tools set; after changing them a tool marks the canvas
// (or just the changed region) for redrawing. Pointer events pass through it.
//
// Canvas coordinates run top-down. Page space reaches the canvas through the
// page view (page → view → canvas), or, when `offscreen` is set, through its
// transform alone.
class AnnotationCanvasView : public QWidget {
    Q_OBJECT
public:
    explicit AnnotationCanvasView(QWidget* parent = nullptr);
    ~AnnotationCanvasView() override;

    // ---- wiring ------------------------------------------------------------
    // Follows the view: every scroll, zoom or page change redraws the canvas.
    // Attaching again replaces the earlier observation.
    void attach(std::shared_ptr<PageGeometryProvider> pdfView);
    std::shared_ptr<PageGeometryProvider> pdfView() const { return m_pdfView.lock(); }
    void setStore(std::weak_ptr<AnnotationStore> store) { m_store = std::move(store); }
    std::shared_ptr<AnnotationStore> store() const { return m_store.lock(); }
    // The editor's tool state: the running gesture, the current tool and its defaults.
    void setToolState(std::weak_ptr<EditorToolState> toolState) { m_toolState = std::move(toolState); }
    void setImageService(std::weak_ptr<ImageStorageService> service) { m_images = std::move(service); }
    // How the annotations read from the document blend with the page, as
    // their appearances in the file say.
    void setBlendModes(std::weak_ptr<const BlendModes> modes) { m_blendModes = std::move(modes); }
    // Which of them readers hide by their flags, and which they clip to
    // their page's crop box: the canvas shows them so.
    void setShowing(std::weak_ptr<const AnnotationShowing> showing) { m_showing = std::move(showing); }
    // Whether the canvas draws the annotation: not when readers hide it.
    bool showsAnnotation(const QUuid& id) const;

    // ---- live previews (page space of their page unless told) ---------------
    std::vector<QPointF> currentStrokePoints;
    QColor currentStrokeColor = Qt::black;
    double currentStrokeWidth = 2;
    std::optional<std::vector<double>> currentStrokeWidths;
    std::optional<int> currentStrokePage;

    std::optional<QPointF> shapePreviewStart;
    std::optional<QPointF> shapePreviewEnd;
    std::optional<ShapeType> shapePreviewType;
    QColor shapePreviewColor = Qt::black;
    double shapePreviewLineWidth = 2;
    std::optional<int> shapePreviewPage;

    std::optional<std::vector<QRectF>> textMarkupPreviewQuads;
    std::optional<TextMarkupType> textMarkupPreviewType;
    QColor textMarkupPreviewColor = QColor(255, 204, 0);
    double textMarkupPreviewOpacity = 0.4;
    std::optional<int> textMarkupPreviewPage;

    std::optional<std::vector<QPointF>> polyPreviewVertices;
    bool polyPreviewClosed = false;
    QColor polyPreviewColor = QColor(0, 122, 255);
    double polyPreviewLineWidth = 2;
    std::optional<int> polyPreviewPage;
    std::optional<QPointF> polyPreviewCandidate;

    std::optional<QUuid> vertexEditActiveID;
    std::optional<QRectF> marqueeRect; // canvas coordinates
    QSet<QUuid> hiddenAnnotationIDs;

    std::optional<MeasureAnnotation> measurePreview;
    std::optional<int> measurePreviewPage;
    std::vector<QPointF> measurePreviewDots;
    bool measurePreviewClosable = false;
    std::optional<QUuid> measureActiveID;

    // Snap guide segments, canvas coordinates.
    std::vector<std::pair<QPointF, QPointF>> snapGuideSegments;

    // Set only on a canvas that renders off screen (image export).
    struct Offscreen {
        QTransform transform;
        double scale = 1;
    };
    std::optional<Offscreen> offscreen;

    // ---- drag feedback -----------------------------------------------------
    enum class DragLabelKind { angle, size };
    // Redraws only when the text or the kind changes.
    void setDragLabel(const std::optional<QString>& text, DragLabelKind kind);
    const std::optional<QString>& dragLabel() const { return m_dragLabel; }
    DragLabelKind dragLabelKind() const { return m_dragLabelKind; }
    // Removes the label and the guides; redraws only when something showed.
    void clearDragFeedback();

    // ---- geometry ----------------------------------------------------------
    // Canvas points per page point.
    double drawingScale() const;
    QTransform pageToCanvasTransform(int page) const;
    QPointF convertPointFromPage(int page, const QPointF& p) const;
    QRectF convertRectFromPage(int page, const QRectF& r) const;
    // View coordinates of the page view → canvas coordinates.
    QPointF canvasPointFromView(const QPointF& viewPoint) const;
    // The page's box on the canvas clipped to the canvas; the canvas bounds
    // when the page is out of sight or there is no page view.
    QRectF visiblePageRect(int page) const;
    // The painter of one page's annotations, with this canvas's mapping.
    AnnotationPainter painterForPage(int page) const;

    QRectF canvasRect(const AnyAnnotation& annotation, int page) const;

    struct SelectionHandles {
        SelectionHandleLayout::Frame frame;
        QRectF realRect;
    };
    SelectionHandles selectionHandles(const AnyAnnotation& annotation, int page);

    struct GroupSelectionHandles {
        SelectionHandleLayout::Frame frame;
        QRectF groupRect;
        int page = 0;
    };
    std::optional<GroupSelectionHandles> groupSelectionHandles();

    // ---- drawing -----------------------------------------------------------
    void drawAnnotation(const AnyAnnotation& annotation, QPainter& painter, int page) const;
    // The whole draw loop for a dirty rectangle: annotations, previews,
    // overlays. paintEvent calls it; so can tests and renders.
    void drawContent(QPainter& painter, const QRectF& dirty);

    // Redraw requests: the whole canvas, one rectangle, or what an annotation
    // covers together with its selection overlay.
    void setNeedsDisplay() { update(); }
    // Drops the rectangle or shape being dragged out and redraws.
    void clearShapePreview()
    {
        shapePreviewStart.reset();
        shapePreviewEnd.reset();
        shapePreviewType.reset();
        shapePreviewPage.reset();
        setNeedsDisplay();
    }
    void setNeedsDisplay(const QRectF& rect);
    void setNeedsDisplayForAnnotation(const AnyAnnotation& annotation);

    // Finished drawings of the annotations, reused between repaints.
    const AnnotationSpriteCache& spriteCache() const { return m_sprites; }

    // The appearance overlay colours resolve in.
    Appearance appearance() const;

    // Fixed overlay colours.
    static QColor lockColor();
    static QColor snapGuideColor();
    static QColor dragLabelFill(Appearance appearance);

    // ---- previews and overlays, in drawing order ---------------------------
    void drawStrokePreview(QPainter& painter) const;
    void drawShapePreview(QPainter& painter) const;
    void drawTextMarkupPreview(QPainter& painter) const;
    void drawPolyPreview(QPainter& painter) const;
    void drawVertexEditHandles(QPainter& painter) const;
    void drawMeasurePreview(QPainter& painter) const;
    void drawActiveMeasureHandles(QPainter& painter) const;
    void drawSelectionOverlay(const AnyAnnotation& annotation, QPainter& painter, int page);
    void drawSnapGuides(QPainter& painter) const;
    void drawDragLabel(QPainter& painter);
    void drawGroupSelection(QPainter& painter);
    void drawMarquee(QPainter& painter) const;

    static void drawVertexDots(QPainter& painter, const std::vector<QPointF>& points, const QColor& color);
    void drawResizeHandles(QPainter& painter, const QRectF& rect, const QSet<EditFrameHandle>& visible) const;
    void drawRotationKnob(QPainter& painter, const QPointF& stemBase, const QPointF& knob) const;

    // Knob side memory of the selection frames.
    std::optional<QUuid> knobStateID;
    bool knobStateBelow = false;
    bool groupKnobStateValid = false;
    bool groupKnobStateBelow = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Where the page view's origin lies on this canvas.
    QPointF viewOffset() const;
    bool decideKnobBelow(const QRectF& frameRect, double rotation, int page) const;
    bool isInteracting() const;
    SelectionHandleLayout::Frame buildFrame(const QRectF& realRect, double rotation, SelectionPolicy::HandleSet set,
                                            bool locked, bool rotatable, bool knobBelow,
                                            const std::vector<QPointF>& vertices, bool plus, bool closed) const;
    void drawPlacementDots(QPainter& painter, const std::vector<QPointF>& points, const QColor& colour,
                           bool closable) const;

    std::weak_ptr<PageGeometryProvider> m_pdfView;
    std::weak_ptr<AnnotationStore> m_store;
    std::weak_ptr<EditorToolState> m_toolState;
    std::weak_ptr<ImageStorageService> m_images;
    std::weak_ptr<const BlendModes> m_blendModes;
    std::weak_ptr<const AnnotationShowing> m_showing;
    PageGeometryProvider::Token m_observer;
    AnnotationSpriteCache m_sprites;
    std::optional<QString> m_dragLabel;
    DragLabelKind m_dragLabelKind = DragLabelKind::size;
};

} // namespace davu
