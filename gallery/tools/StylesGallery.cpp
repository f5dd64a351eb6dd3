// Shapes with every border style, hatch, arrow end and outline type; text
// box alignments; polygons and polylines.
#include "Gallery.h"
#include "GallerySheet.h"

using namespace davu;
using namespace davu::gallery;

namespace {

// Sets bounds and both end points from one box, so they agree; callers then change only what their
// cell is about.
ShapeAnnotation shapeIn(const Sheet& s, const QRectF& c, ShapeType type, const QString& colour)
{
    ShapeAnnotation shape;
    shape.id = QUuid::createUuid();
    shape.shapeType = type;
    shape.color = colour;
    shape.lineWidth = 2;
    shape.bounds = s.at(c.x(), c.y(), c.width(), c.height());
    shape.startPoint = s.point(c.left(), c.top());
    shape.endPoint = s.point(c.right(), c.bottom());
    return shape;
}

// Queues the label for cell i and returns its drawing box in canvas coordinates. The column count
// must match the sheet width at 150 per column: 5 for 750, 3 for 450. With 5 columns, i = 7 gives
// the cell at (300, 130) and the box (320, 145, 110, 90).
QRectF cellBox(Sheet& s, int i, const QString& label, int columns = 5)
{
    const double x = (i % columns) * 150, y = (i / columns) * 130;
    s.labels.emplace_back(QPointF(x + 6, y + 124), label);
    return QRectF(x + 20, y + 15, 110, 90);
}

// Fills 44 cells: 25 for types and borders, 10 for hatches, 3 for arrow ends, 2 single cases and 4
// polygons or polylines. That needs nine rows of five, which is where the sheet height of 130 × 9
// comes from, with one place free. A longer table may need another row there.
void fillShapes(Sheet& s)
{
    int i = 0;
    const std::pair<ShapeType, const char*> types[] = {{ShapeType::rectangle, "rectangle"}, {ShapeType::circle, "circle"},
                                                       {ShapeType::line, "line"}, {ShapeType::cloud, "cloud"},
                                                       {ShapeType::callout, "callout"}};
    const std::pair<BorderStyle, const char*> borders[] = {{BorderStyle::solid, "solid"}, {BorderStyle::dashed, "dashed"},
                                                           {BorderStyle::dotted, "dotted"}, {BorderStyle::dashDot, "dashDot"},
                                                           {BorderStyle::dashDotDot, "dashDotDot"}};
    // The outer loop runs over types, so each type fills one row of five with its border styles
    // across. This holds only while the border table has five entries.
    for (const auto& [type, typeName] : types) {
        for (const auto& [border, borderName] : borders) {
            const QRectF c = cellBox(s, i++, QStringLiteral("%1, %2").arg(typeName, borderName));
            ShapeAnnotation shape = shapeIn(s, c, type, "#2D5BFF");
            shape.borderStyle = border;
            // Only the solid column is filled, and a line has no inside to fill, so four of these
            // 25 shapes get a fill colour.
            if (border == BorderStyle::solid && type != ShapeType::line)
                shape.fillColor = QStringLiteral("#CFE0FF");
            s.store->addAnnotation(shape);
        }
    }
    const std::pair<HatchPattern, const char*> hatches[] = {{HatchPattern::horizontal, "horizontal"},
                                                            {HatchPattern::vertical, "vertical"},
                                                            {HatchPattern::diagonal, "diagonal"},
                                                            {HatchPattern::crosshatch, "crosshatch"},
                                                            {HatchPattern::dots, "dots"}};
    for (ShapeType type : {ShapeType::rectangle, ShapeType::circle}) {
        for (const auto& [hatch, name] : hatches) {
            const QRectF c = cellBox(s, i++, QStringLiteral("%1 hatch %2").arg(type == ShapeType::circle ? "circle" : "rect", name));
            ShapeAnnotation shape = shapeIn(s, c, type, "#1F2733");
            shape.hatchPattern = hatch;
            // Two of the five patterns also get a fill colour, so each row shows hatching both
            // with and without one.
            if (hatch == HatchPattern::dots || hatch == HatchPattern::crosshatch)
                shape.fillColor = QStringLiteral("#E5399B");
            s.store->addAnnotation(shape);
        }
    }
    const std::pair<ArrowEndStyle, const char*> ends[] = {{ArrowEndStyle::none, "arrow, no heads"},
                                                          {ArrowEndStyle::singleEnd, "arrow, one head"},
                                                          {ArrowEndStyle::doubleEnd, "arrow, two heads"}};
    for (const auto& [end, name] : ends) {
        // The table's text is the whole label here, so it is passed on without a format.
        const QRectF c = cellBox(s, i++, name);
        ShapeAnnotation arrow = shapeIn(s, c, ShapeType::arrow, "#FF3B30");
        arrow.arrowEndStyle = end;
        arrow.lineWidth = 3;
        s.store->addAnnotation(arrow);
    }
    {
        const QRectF c = cellBox(s, i++, "thick arrow, dashed");
        ShapeAnnotation arrow = shapeIn(s, c, ShapeType::arrow, "#34C759");
        arrow.lineWidth = 6;
        arrow.borderStyle = BorderStyle::dashed;
        // Swaps the ends set by shapeIn, so this arrow points to the upper left. The bounds still
        // hold, because the corners are the same two.
        arrow.startPoint = s.point(c.right(), c.bottom());
        arrow.endPoint = s.point(c.left(), c.top());
        s.store->addAnnotation(arrow);
    }
    {
        const QRectF c = cellBox(s, i++, "cloud, filled, turned 15°");
        ShapeAnnotation cloud = shapeIn(s, c, ShapeType::cloud, "#7D3CFF");
        cloud.fillColor = QStringLiteral("#E6DAFF");
        // Turned about its centre, a 110 by 90 box at 15 degrees spans about 130 by 115, which
        // still fits the 150 by 130 cell.
        cloud.rotation = 15;
        s.store->addAnnotation(cloud);
    }
    for (bool closed : {true, false}) {
        for (BorderStyle border : {BorderStyle::solid, BorderStyle::dashDot}) {
            const QRectF c = cellBox(s, i++, QStringLiteral("%1, %2").arg(closed ? "polygon" : "polyline",
                                                                          border == BorderStyle::solid ? "solid" : "dashDot"));
            PolyShapeAnnotation poly;
            poly.id = QUuid::createUuid();
            poly.color = QStringLiteral("#FF9500");
            poly.lineWidth = 2.5;
            poly.isClosed = closed;
            poly.borderStyle = border;
            // The fill colour is set on open polylines as well, so the sheet shows what the canvas
            // does with a fill when isClosed is false.
            poly.fillColor = QStringLiteral("#FFE3BF");
            // The third vertex is the centre of the box, which pulls the upper edge down into a
            // dent, so the outline is not convex.
            poly.vertices = {s.point(c.left(), c.bottom()), s.point(c.left() + 30, c.top()),
                             s.point(c.center().x(), c.center().y()), s.point(c.right(), c.top() + 10),
                             s.point(c.right() - 10, c.bottom())};
            // Computed last, as it depends on both the vertices and the line width.
            poly.bounds = PolyShapeAnnotation::boundingRect(poly.vertices, poly.lineWidth);
            s.store->addAnnotation(poly);
        }
    }
}

// Fills 12 cells in three columns: nine alignment pairs and three styled boxes, four rows of 130
// that match the sheet height of 520.
void fillTexts(Sheet& s)
{
    int i = 0;
    const std::pair<TextAlignment, const char*> aligns[] = {{TextAlignmentCode::left, "left"},
                                                            {TextAlignmentCode::center, "centre"},
                                                            {TextAlignmentCode::right, "right"}};
    // The middle case is an absent value, not an enumerator, so the type has to be optional.
    const std::pair<std::optional<TextVerticalAlignment>, const char*> verticals[] = {
        {TextVerticalAlignment::top, "top"}, {std::nullopt, "middle (absent)"}, {TextVerticalAlignment::bottom, "bottom"}};
    for (const auto& [v, vName] : verticals) {
        for (const auto& [a, aName] : aligns) {
            const QRectF c = cellBox(s, i++, QStringLiteral("%1, %2").arg(aName, vName), 3);
            FreeTextAnnotation text;
            text.id = QUuid::createUuid();
            text.bounds = s.at(c.x(), c.y(), c.width(), c.height());
            text.color = QStringLiteral("#1F2733");
            // The break is fixed and the lines differ in length, so the horizontal alignment can
            // be seen within the text block too.
            text.text = QStringLiteral("Two short\nlines");
            text.fontSize = 13;
            text.textAlignment = a;
            text.verticalAlignment = v;
            text.borderColor = QStringLiteral("#8E8E93");
            // A border colour is paired with a width of 0, so these cells show how the canvas
            // treats that combination.
            text.borderWidth = 0;
            s.store->addAnnotation(text);
        }
    }
    // The fields are label, weight, italic, border style and border width, in the order the loop
    // unpacks them.
    const std::tuple<const char*, FontWeight, bool, BorderStyle, double> looks[] = {
        {"bold, dashed border 2", FontWeight::bold, false, BorderStyle::dashed, 2},
        {"italic, dotted border 1", FontWeight::regular, true, BorderStyle::dotted, 1},
        {"overflowing text", FontWeight::regular, false, BorderStyle::solid, 1}};
    for (const auto& [name, weight, italic, border, width] : looks) {
        const QRectF c = cellBox(s, i++, name, 3);
        FreeTextAnnotation text;
        text.id = QUuid::createUuid();
        // The label also selects the overflow case, here and for the text below, so renaming it in
        // the table alone would turn that case off. It is compared as std::string because two char
        // pointers would compare addresses. The box is then 40 high in place of 90, too low for
        // the longer text.
        text.bounds = s.at(c.x(), c.y(), c.width(), std::string(name) == "overflowing text" ? 40 : c.height());
        text.color = QStringLiteral("#2D5BFF");
        text.text = std::string(name) == "overflowing text" ? QStringLiteral("This text is taller than its box and runs on below it.")
                                                            : QStringLiteral("Styled text box");
        text.fontSize = 14;
        text.fontWeight = weight;
        text.isItalic = italic;
        text.borderColor = QStringLiteral("#2D5BFF");
        text.borderStyle = border;
        text.borderWidth = width;
        text.backgroundColor = QStringLiteral("#EEF3FF");
        s.store->addAnnotation(text);
    }
}

} // namespace

// Saves two sheets for each appearance, built anew on each pass so that no annotation or label is
// carried over.
DAVU_GALLERY(canvas_styles)
{
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        // At 1.25 the page comes to 937.5 by 1462.5, which the canvas rounds to 938 by 1463; the
        // saved image is 1876 by 2926.
        Sheet shapes(QSizeF(750, 130 * 9), 1.25);
        fillShapes(shapes);
        save(shapes.render(appearance), out,
             appearance == Appearance::light ? QStringLiteral("shapes_light") : QStringLiteral("shapes_dark"));
        // Three columns of 150 make the width of 450, matching the 3 that fillTexts passes to
        // cellBox.
        Sheet texts(QSizeF(450, 520), 1.5);
        fillTexts(texts);
        save(texts.render(appearance), out,
             appearance == Appearance::light ? QStringLiteral("texts_light") : QStringLiteral("texts_dark"));
    }
}
