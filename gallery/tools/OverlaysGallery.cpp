// Selection frames, group selection, drag labels, snap guides, the marquee,
// the tools' live previews and the cursors, light and dark.
#include "Gallery.h"
#include "GallerySheet.h"

#include "render/MeasureMath.h"
#include "tools/state/ToolCursors.h"

#include <functional>

using namespace davu;
using namespace davu::gallery;

namespace {

// The size of one cell at scale 1. The literal coordinates in cells() are written for this 200 by
// 170 area, and the final sheet is laid out from it too.
constexpr double cellW = 200, cellH = 170;

// Sets no file name, so the annotation has a place and an id but no picture of its own.
ImageAnnotation imageAt(const Sheet& s, QRectF c)
{
    ImageAnnotation a;
    a.id = QUuid::createUuid();
    a.bounds = s.at(c.x(), c.y(), c.width(), c.height());
    return a;
}

// Takes a rectangle with y growing downwards and sets bounds and end points from it together, so
// they agree. Lines and arrows therefore run from the upper left corner to the lower right one.
ShapeAnnotation shapeAt(const Sheet& s, QRectF c, ShapeType type)
{
    ShapeAnnotation shape;
    shape.id = QUuid::createUuid();
    shape.shapeType = type;
    shape.color = QStringLiteral("#1F2733");
    shape.lineWidth = 2;
    shape.bounds = s.at(c.x(), c.y(), c.width(), c.height());
    shape.startPoint = s.point(c.left(), c.top());
    shape.endPoint = s.point(c.right(), c.bottom());
    return shape;
}

using Fill = std::function<void(Sheet&)>;

// Returns a label and a fill function for each cell, in the order they appear on the sheet.
// Nothing is drawn here: canvas_overlays runs each function on a new Sheet, once per appearance,
// so a function must set up all it needs and keep no state between calls. Stored annotations show
// finished work and selections, while fields set directly on the canvas stand for a tool in the
// middle of a gesture.
std::vector<std::pair<QString, Fill>> cells()
{
    std::vector<std::pair<QString, Fill>> out;
    out.emplace_back("rectangle: eight handles, knob", [](Sheet& s) {
        // The same pattern serves most selection cells: add the annotation first, then select it
        // by its id.
        const auto shape = shapeAt(s, {40, 60, 120, 70}, ShapeType::rectangle);
        s.store->addAnnotation(shape);
        s.store->select(shape.id);
    });
    out.emplace_back("image: corners only", [](Sheet& s) {
        // The circle fills the same rectangle as the image so that there is something to see
        // there, but only the image is selected, so the frame belongs to it.
        auto image = shapeAt(s, {50, 60, 100, 70}, ShapeType::circle);
        image.fillColor = QStringLiteral("#CFE0FF");
        s.store->addAnnotation(image);
        auto a = imageAt(s, {50, 60, 100, 70});
        s.store->addAnnotation(a);
        s.store->select(a.id);
    });
    out.emplace_back("turned 30°", [](Sheet& s) {
        auto shape = shapeAt(s, {50, 60, 100, 60}, ShapeType::rectangle);
        shape.rotation = 30;
        shape.fillColor = QStringLiteral("#FFE3BF");
        s.store->addAnnotation(shape);
        s.store->select(shape.id);
    });
    out.emplace_back("locked", [](Sheet& s) {
        auto shape = shapeAt(s, {40, 50, 120, 80}, ShapeType::cloud);
        // The lock is set before the annotation goes into the store, and the shape is still
        // selected, so the cell shows the frame of a locked one.
        shape.isLocked = true;
        s.store->addAnnotation(shape);
        s.store->select(shape.id);
    });
    out.emplace_back("line: end handles only", [](Sheet& s) {
        auto line = shapeAt(s, {30, 40, 140, 90}, ShapeType::arrow);
        s.store->addAnnotation(line);
        s.store->select(line.id);
    });
    out.emplace_back("polygon: vertex 2 selected, plus markers", [](Sheet& s) {
        PolyShapeAnnotation poly;
        poly.id = QUuid::createUuid();
        poly.color = QStringLiteral("#7D3CFF");
        poly.lineWidth = 2;
        poly.vertices = {s.point(40, 130), s.point(80, 40), s.point(160, 70), s.point(140, 140)};
        poly.bounds = PolyShapeAnnotation::boundingRect(poly.vertices, poly.lineWidth);
        s.store->addAnnotation(poly);
        s.store->select(poly.id);
        // The index refers to a corner of the selected polygon, so the selection comes first.
        // Position 2 in the vertex list is (160, 70).
        s.store->setSelectedVertexIndex(2);
    });
    out.emplace_back("knob below at the top edge, size label", [](Sheet& s) {
        // The shape starts 4 below the top of the cell, just 6 canvas pixels at scale 1.5, which
        // leaves almost no room above its frame.
        const auto shape = shapeAt(s, {50, 4, 100, 50}, ShapeType::rectangle);
        s.store->addAnnotation(shape);
        s.store->select(shape.id);
        // Label texts are fixed strings, not measured from the shape. This one has to be kept in
        // step with the 100 by 50 rectangle by hand, and the angle label below with its rotation
        // of 15.
        s.canvas.setDragLabel(QStringLiteral("100 × 50 pt"), AnnotationCanvasView::DragLabelKind::size);
    });
    out.emplace_back("angle label by the knob", [](Sheet& s) {
        auto shape = shapeAt(s, {40, 70, 90, 50}, ShapeType::rectangle);
        shape.rotation = 15;
        s.store->addAnnotation(shape);
        s.store->select(shape.id);
        s.canvas.setDragLabel(QStringLiteral("15°"), AnnotationCanvasView::DragLabelKind::angle);
    });
    out.emplace_back("group: one member locked", [](Sheet& s) {
        auto a = shapeAt(s, {30, 50, 60, 50}, ShapeType::rectangle);
        auto b = shapeAt(s, {110, 80, 60, 50}, ShapeType::circle);
        b.isLocked = true;
        b.rotation = 20;
        s.store->addAnnotation(a);
        s.store->addAnnotation(b);
        // Both members must be in the store before their ids are grouped. One is locked and
        // turned, the other plain, so the group frame has to cope with a mix.
        s.store->setMultiSelection({a.id, b.id});
    });
    out.emplace_back("snap guides and marquee", [](Sheet& s) {
        s.store->addAnnotation(shapeAt(s, {30, 40, 60, 40}, ShapeType::rectangle));
        s.store->addAnnotation(shapeAt(s, {110, 100, 60, 40}, ShapeType::rectangle));
        s.canvas.snapGuideSegments = {{QPointF(30, 20), QPointF(30, 160)}, {QPointF(10, 100), QPointF(190, 100)}};
        // The marquee is held in canvas coordinates, unlike the page-space points used elsewhere,
        // so both corners go through convertPointFromPage.
        s.canvas.marqueeRect = QRectF(s.canvas.convertPointFromPage(0, s.point(20, 30)),
                                      s.canvas.convertPointFromPage(0, s.point(180, 150)));
    });
    out.emplace_back("pen and marker previews", [](Sheet& s) {
        std::vector<QPointF> a, b;
        std::vector<double> widths;
        // The 25 points span x 20 to 176. The upper wave stays between y 30 and 70 and the lower
        // between 95 and 125, so they do not touch.
        for (int k = 0; k <= 24; ++k) {
            a.push_back(s.point(20 + k * 6.5, 50 + 20 * std::sin(k / 3.0)));
            b.push_back(s.point(20 + k * 6.5, 110 + 15 * std::cos(k / 3.0)));
            // Widths run from 1 to 6 and are pushed along with b, one for each point.
            widths.push_back(1 + 5 * std::abs(std::sin(k / 5.0)));
        }
        // The pen stroke lives only in the canvas's current-stroke fields and never enters the
        // store; the marker below is a stored annotation.
        s.canvas.currentStrokePage = 0;
        s.canvas.currentStrokePoints = a;
        s.canvas.currentStrokeColor = QColor(45, 91, 255);
        s.canvas.currentStrokeWidth = 3;
        InkAnnotation marker;
        marker.id = QUuid::createUuid();
        marker.color = QStringLiteral("#E5399B");
        marker.strokes = {b};
        marker.pointWidths = std::vector<std::vector<double>>{widths};
        // The 6 is the largest width the loop can give, 1 + 5, so the bounds leave room for the
        // thickest part of the stroke.
        marker.bounds = InkAnnotation::strokeBounds(marker.strokes, 6);
        s.store->addAnnotation(marker);
    });
    for (ShapeType type : {ShapeType::rectangle, ShapeType::circle, ShapeType::arrow, ShapeType::cloud, ShapeType::callout}) {
        // The type is captured by value because the function runs long after this loop variable is
        // gone.
        out.emplace_back(QStringLiteral("shape preview %1").arg(int(type)), [type](Sheet& s) {
            s.canvas.shapePreviewPage = 0;
            s.canvas.shapePreviewType = type;
            s.canvas.shapePreviewColor = QColor(255, 59, 48);
            // The drag runs backwards, from the lower right (170, 140) to the upper left (30, 30),
            // so the preview is shown with its end above and to the left of its start.
            s.canvas.shapePreviewStart = s.point(170, 140);
            s.canvas.shapePreviewEnd = s.point(30, 30);
        });
    }
    out.emplace_back("markup previews", [](Sheet& s) {
        // The squiggly line is a preview held by the canvas and the highlight is a stored
        // annotation, so both ways of drawing markup meet in one cell.
        s.canvas.textMarkupPreviewPage = 0;
        s.canvas.textMarkupPreviewType = TextMarkupType::squiggly;
        s.canvas.textMarkupPreviewColor = QColor(52, 199, 89);
        s.canvas.textMarkupPreviewOpacity = 1;
        s.canvas.textMarkupPreviewQuads = std::vector<QRectF>{s.at(20, 40, 160, 16), s.at(20, 70, 110, 16)};
        TextMarkupAnnotation highlight;
        highlight.id = QUuid::createUuid();
        highlight.color = QStringLiteral("#FFD60A");
        highlight.opacity = 0.4;
        highlight.quads = {s.at(20, 110, 160, 16), s.at(20, 130, 90, 16)};
        // The union of the two quads, worked out by hand: the rows cover y 110 to 126 and 130 to
        // 146, so the height is 36. Change it along with the quads.
        highlight.bounds = s.at(20, 110, 160, 36);
        s.store->addAnnotation(highlight);
    });
    out.emplace_back("polygon draft, closable", [](Sheet& s) {
        s.canvas.polyPreviewPage = 0;
        s.canvas.polyPreviewClosed = true;
        s.canvas.polyPreviewVertices = std::vector<QPointF>{s.point(40, 130), s.point(70, 40), s.point(150, 60)};
        // The candidate point is kept apart from the three vertices already placed.
        s.canvas.polyPreviewCandidate = s.point(160, 140);
    });
    out.emplace_back("measure draft (area) and dots", [](Sheet& s) {
        MeasureAnnotation m;
        m.kind = MeasureKind::area;
        m.isClosed = true;
        m.color = QStringLiteral("#FF3B30");
        m.fillColor = QStringLiteral("#FF3B30");
        m.lineWidth = 1.5;
        m.vertices = {s.point(30, 140), s.point(60, 40), s.point(170, 60), s.point(150, 140)};
        // The draft gets neither id nor bounds: it is handed straight to the canvas and never
        // looked up in the store.
        s.canvas.measurePreview = m;
        s.canvas.measurePreviewPage = 0;
        // The dots are the draft's own four vertices, so dots and outline cannot drift apart.
        s.canvas.measurePreviewDots = m.vertices;
        s.canvas.measurePreviewClosable = true;
    });
    out.emplace_back("edit dots: new line, active measurement", [](Sheet& s) {
        auto line = shapeAt(s, {20, 30, 80, 60}, ShapeType::line);
        line.color = QStringLiteral("#2D5BFF");
        s.store->addAnnotation(line);
        // The active ids are set without selecting anything, so this cell shows edit dots with no
        // store selection. Each id belongs to an annotation added to this cell's store.
        s.canvas.vertexEditActiveID = line.id;
        MeasureAnnotation m;
        m.id = QUuid::createUuid();
        m.kind = MeasureKind::angle;
        m.color = QStringLiteral("#FF9500");
        m.vertices = {s.point(110, 150), s.point(130, 90), s.point(185, 120)};
        m.bounds = MeasureMath::computedBounds(m);
        s.store->addAnnotation(m);
        s.canvas.measureActiveID = m.id;
    });
    return out;
}

// Draws the cursor pictures in one row, 120 wide each, with the label below. It uses neither Sheet
// nor canvas.
QImage cursorSheet(Appearance appearance)
{
    // The drawing calls are wrapped so that each returns true, as the function type asks for a
    // bool. The numeric labels repeat the angle passed to drawResizeArrow.
    const std::vector<std::pair<QString, std::function<bool(QPainter*, double)>>> drawings = {
        {"move", [](QPainter* p, double s) { ToolCursors::drawMoveArrows(*p, s); return true; }},
        {"rotate", [](QPainter* p, double s) { ToolCursors::drawRotateArrow(*p, s); return true; }},
        {"15", [](QPainter* p, double s) { ToolCursors::drawResizeArrow(*p, s, 15); return true; }},
        {"45", [](QPainter* p, double s) { ToolCursors::drawResizeArrow(*p, s, 45); return true; }},
        {"75", [](QPainter* p, double s) { ToolCursors::drawResizeArrow(*p, s, 75); return true; }},
        {"120", [](QPainter* p, double s) { ToolCursors::drawResizeArrow(*p, s, 120); return true; }},
        {"165", [](QPainter* p, double s) { ToolCursors::drawResizeArrow(*p, s, 165); return true; }},
    };
    // The width follows the list, so a new entry needs no other change: seven drawings give 840.
    QImage sheet(int(drawings.size()) * 120, 140, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(appearance == Appearance::dark ? QColor(44, 44, 46) : QColor(235, 235, 240));
    QPainter p(&sheet);
    for (size_t i = 0; i < drawings.size(); ++i) {
        const QImage c = ToolCursors::cursorImage(drawings[i].second, 4);
        // Whatever size the cursor image has, it is fitted into a 96 by 96 square with 12 around
        // it. The fourth, at i = 3, starts at x 372.
        p.drawImage(QRectF(double(i) * 120 + 12, 12, 96, 96), c);
        p.setPen(appearance == Appearance::dark ? Qt::white : Qt::black);
        p.drawText(QRectF(double(i) * 120, 112, 120, 20), Qt::AlignCenter, drawings[i].first);
    }
    return sheet;
}

} // namespace

// Renders every cell on its own small Sheet and pastes the results into one image, so selections
// and previews of one cell cannot reach another.
DAVU_GALLERY(canvas_overlays)
{
    const auto list = cells();
    const int columns = 4;
    // Rounds up without floating point: 20 cells give 23 / 4 = 5 rows, and 21 would give 6.
    const int rows = int((list.size() + columns - 1) / columns);
    const double scale = 1.5;
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        // The factor 2 matches the doubled pixels of Sheet::render. This image keeps a ratio of 1,
        // so all positions below are in real pixels: 2400 by 2550 for five rows.
        QImage sheet(int(columns * cellW * scale * 2), int(rows * cellH * scale * 2), QImage::Format_ARGB32_Premultiplied);
        sheet.fill(appearance == Appearance::dark ? QColor(28, 28, 30) : QColor(242, 242, 247));
        QPainter painter(&sheet);
        for (size_t i = 0; i < list.size(); ++i) {
            Sheet cell(QSizeF(cellW, cellH), scale);
            list[i].second(cell);
            cell.labels.emplace_back(QPointF(6, cellH - 6), list[i].first);
            const QImage image = cell.render(appearance);
            // Cell 5 is in column 1 and row 1, so it lands at (604, 514). Its 600 by 510 image is
            // drawn at 592 by 502, which leaves a gap of 8 between neighbours, where the
            // background shows through.
            const QPointF at(double(i % columns) * cellW * scale * 2 + 4, double(i / columns) * cellH * scale * 2 + 4);
            painter.drawImage(QRectF(at, QSizeF(image.size()) - QSizeF(8, 8)), image);
        }
        // Painting ends before the sheet is saved, as the image must no longer be in use by a
        // painter.
        painter.end();
        save(sheet, out, appearance == Appearance::light ? QStringLiteral("overlays_light") : QStringLiteral("overlays_dark"));
        save(cursorSheet(appearance), out,
             appearance == Appearance::light ? QStringLiteral("cursors_light") : QStringLiteral("cursors_dark"));
    }
}
