#pragma once

#include "model/AnyAnnotation.h"

#include <QPainterPath>
#include <QRectF>
#include <QTransform>
#include <optional>
#include <vector>

class QPainter;

namespace davu {

class ImageStorageService;

// Draws annotations of one page into a painter whose coordinates are the
// canvas's (y down). It knows only how page space reaches the canvas, the
// drawing scale, the page's rotation and where stored images come from, so
// the live canvas and the image export share every routine.
//
// Widths and lengths stored in page points are multiplied by the scale;
// colours are "#RRGGBB" strings (an invalid main colour draws nothing, unless
// the kind has a fallback colour); paths fill with the winding rule; every
// routine keeps its changes of the painter's state to itself, except that
// drawAnnotation leaves the rotation and opacity it set (callers save and
// restore around it).
class AnnotationPainter {
public:
    AnnotationPainter(const QTransform& pageToCanvas, double scale, int pageRotation,
                      ImageStorageService* images = nullptr);

    // Work done for stored geometry is bounded by this canvas area (hatching,
    // clouds, squiggles); everything when none.
    void setVisibleArea(const std::optional<QRectF>& area) { m_visible = area; }

    const QTransform& pageToCanvas() const { return m_pageToCanvas; }
    double scale() const { return m_scale; }
    int pageRotation() const { return m_rotation; }
    ImageStorageService* images() const { return m_images; }
    // A stored image could not be read while drawing (it may appear later,
    // so such a drawing is not kept).
    bool missedStoredImage() const { return m_missedImage; }
    QPointF map(const QPointF& p) const { return m_pageToCanvas.map(p); }
    QRectF mapRect(const QRectF& r) const { return m_pageToCanvas.mapRect(r.normalized()); }

    // The annotation's extent on the canvas, its rotation included.
    QRectF canvasRect(const AnyAnnotation& annotation) const;

    // Sets up rotation and opacity and hands the annotation to its kind.
    void drawAnnotation(const AnyAnnotation& annotation, QPainter& painter) const;

    void drawInk(const InkAnnotation& ink, QPainter& painter) const;
    void drawSignature(const SignatureAnnotation& signature, QPainter& painter) const;
    void drawStoredImage(const QString& fileName, QPainter& painter, double opacity, const QRectF& rect) const;
    void drawShape(const ShapeAnnotation& shape, QPainter& painter) const;
    void drawPolyShape(const PolyShapeAnnotation& poly, QPainter& painter) const;
    void drawFreeText(const FreeTextAnnotation& text, QPainter& painter, const QRectF& rect) const;
    void drawTextMarkup(const TextMarkupAnnotation& markup, QPainter& painter) const;
    void drawStickyNote(const StickyNoteAnnotation& note, QPainter& painter, const QRectF& rect) const;
    void drawAssetImage(const QString& assetName, QPainter& painter, double opacity, const QRectF& rect) const;
    void drawLink(const LinkAnnotation& link, QPainter& painter, const QRectF& rect) const;
    void drawRedaction(const RedactAnnotation& redact, QPainter& painter, const QRectF& rect) const;
    void drawAudioMarker(const AudioAnnotation& audio, QPainter& painter, const QRectF& rect) const;
    void drawFileMarker(const FileAttachAnnotation& file, QPainter& painter, const QRectF& rect) const;
    void drawMeasure(const MeasureAnnotation& measure, QPainter& painter) const;

    // Shared pieces, in canvas coordinates with the painter's current pen and
    // brush. The cloud and squiggle loops are bounded by the visible area.
    void drawCloudShape(QPainter& painter, bool fill, const QRectF& rect, double lineWidth) const;
    static std::vector<QPointF> perimeterPoints(int count, const QRectF& rect);
    // The scalloped border of a cloud; none when the rectangle is too small
    // for arcs (it is then stroked plainly).
    static std::optional<QPainterPath> cloudPath(const QRectF& rect, double lineWidth);
    void drawCalloutShape(QPainter& painter, bool fill, const QRectF& rect) const;
    void strokeSquiggle(QPainter& painter, const QRectF& quad) const;
    // One quad of a text markup (page space), in the page's own orientation:
    // a line along the page's x axis stays along it on a turned page; the
    // line stands on the text's foot.
    void drawMarkupQuad(QPainter& painter, TextMarkupType type, const QRectF& quad, const QColor& colour,
                        TextFoot foot = TextFoot::bottom) const;
    // Dash lengths of a border style in canvas points (empty for solid).
    QVector<qreal> dashPattern(BorderStyle style) const;

    // Most pieces a loop over stored geometry draws in one pass.
    static constexpr int maximumLoopSteps = 20000;

private:
    // The page's own axes at the drawing's scale (y down) into the canvas:
    // returns the turn and shift left over, `pageToFrame` the rest.
    QTransform pageFrameToCanvas(QTransform& pageToFrame) const;
    void hatch(QPainter& painter, const QPainterPath& clip, HatchPattern pattern, const QColor& colour) const;
    void drawArrow(const ShapeAnnotation& shape, QPainter& painter, const QPointF& a, const QPointF& b,
                   const QColor& colour) const;
    void drawUniformStrokes(QPainter& painter, const std::vector<std::vector<QPointF>>& strokes) const;
    void drawVariableStrokes(QPainter& painter, const std::vector<std::vector<QPointF>>& strokes,
                             const std::vector<std::vector<double>>& widths) const;

    QTransform m_pageToCanvas;
    double m_scale = 1;
    int m_rotation = 0;
    ImageStorageService* m_images = nullptr;
    std::optional<QRectF> m_visible;
    mutable bool m_missedImage = false;
};

// A smooth curve through the points (straight for two, Catmull-Rom cubic
// segments for more) added to path; nothing for fewer than two.
void addSmoothPath(QPainterPath& path, const std::vector<QPointF>& points);

// The outline of a typed signature: the text in the handwriting font at 100
// points, its box moved to start at (0, 0), y up. None for blank text or an
// outline of 0.5 points or less.
std::optional<QPainterPath> signatureGlyphPath(const QString& text, const std::optional<QString>& fontId);

// The system symbol tinted in one colour, cached per name, size, weight and
// colour for the life of the process; a null image when there is no symbol.
QImage tintedSymbol(const QString& name, double pointSize, int weight, const QColor& tint, double pixelRatio);

} // namespace davu
