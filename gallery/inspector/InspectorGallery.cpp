/*
 * Draws the inspector once per sample subject and appearance, saves each panel, and joins the
 * panels of an appearance into one contact sheet. A subject is either an annotation to select or
 * just a tool with nothing selected. For each one renderPanel builds its own store, tool state and
 * view, measures the content and grabs it at full height. The appearance is application-wide, so
 * the gallery entry clears it at the end.
 */
#include "Gallery.h"

#include "design/Theme.h"
#include "inspector/SelectionLayoutCard.h"
#include "inspector/SwatchInspectorView.h"
#include "model/AnnotationStore.h"
#include "tools/state/EditorToolState.h"
#include "platform/core/Settings.h"
#include "platform/ui/SystemAppearance.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QTemporaryDir>

using namespace davu;

namespace {

// The inspector for every annotation kind and a few tool states, in the light and the
// dark appearance, for a person to look at.

void settle()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Lets the widgets take up the change before it returns, so callers can measure or grab straight
// away. An empty value drops the choice made here.
void setAppearance(std::optional<Appearance> app)
{
    SystemAppearance::instance().overrideForTesting(false);
    setApplicationAppearance(app);
    settle();
}

// Works for any annotation type built on AnnotationBase. The cast makes the assignment replace
// just the base part, so the fields of the type itself keep their defaults until the caller sets
// them.
template <typename K>
K make(const QRectF& bounds = QRectF(100, 500, 120, 60))
{
    K a;
    static_cast<AnnotationBase&>(a) = AnnotationBase::fresh(0, bounds);
    return a;
}

// One panel to draw. The name ends up in the file name, so it must be unique, or a later image
// would be saved under the name of an earlier one.
struct Subject {
    QString name;
    std::optional<AnyAnnotation> annotation; // selected when present
    EditorTool tool;
};

// The order here is the order on the contact sheet, which has 23 panels: 18 with an annotation and
// 5 with a tool alone.
std::vector<Subject> subjects()
{
    std::vector<Subject> out;
    auto ink = make<InkAnnotation>();
    ink.color = "#2D5BFF";
    ink.lineWidth = 4;
    ink.opacity = 0.8;
    out.push_back({"ink", AnyAnnotation(ink), EditorTool::Kind::select});

    auto rect = make<ShapeAnnotation>();
    rect.color = "#EF4444";
    rect.fillColor = "#F59E0B";
    rect.lineWidth = 3;
    rect.borderStyle = BorderStyle::dashed;
    rect.hatchPattern = HatchPattern::crosshatch;
    rect.rotation = 12.5;
    out.push_back({"rectangle", AnyAnnotation(rect), EditorTool::Kind::select});

    auto arrow = make<ShapeAnnotation>();
    arrow.shapeType = ShapeType::arrow;
    arrow.color = "#123456";
    arrow.arrowEndStyle = ArrowEndStyle::doubleEnd;
    arrow.borderStyle = BorderStyle::dotted;
    arrow.lineWidth = 2;
    out.push_back({"arrow", AnyAnnotation(arrow), EditorTool::Kind::select});

    auto cloud = make<ShapeAnnotation>();
    cloud.shapeType = ShapeType::cloud;
    cloud.color = "#7C3AED";
    out.push_back({"cloud", AnyAnnotation(cloud), EditorTool::Kind::select});

    auto polygon = make<PolyShapeAnnotation>();
    polygon.vertices = {{100, 500}, {200, 520}, {150, 560}};
    polygon.borderStyle = BorderStyle::dashDotDot;
    polygon.lineWidth = 6;
    out.push_back({"polygon", AnyAnnotation(polygon), EditorTool::Kind::select});

    // Copies the polygon with its look and vertices, then gives it an id of its own, as the copy
    // would otherwise share the first one's.
    auto polyline = polygon;
    polyline.id = QUuid::createUuid();
    polyline.isClosed = false;
    out.push_back({"polyline", AnyAnnotation(polyline), EditorTool::Kind::select});

    auto text = make<FreeTextAnnotation>();
    text.text = "Hello";
    text.color = "#06B6D4";
    text.borderColor = "#000000";
    text.backgroundColor = std::nullopt;
    text.fontName = "Georgia";
    text.fontSize = 18;
    text.fontWeight = FontWeight::bold;
    text.textAlignment = TextAlignmentCode::center;
    text.verticalAlignment = TextVerticalAlignment::top;
    out.push_back({"freetext", AnyAnnotation(text), EditorTool::Kind::select});

    auto markup = make<TextMarkupAnnotation>();
    markup.markupType = TextMarkupType::highlight;
    markup.color = "#EAB308";
    markup.opacity = 0.35;
    out.push_back({"highlight", AnyAnnotation(markup), EditorTool::Kind::select});

    auto note = make<StickyNoteAnnotation>(QRectF(100, 500, 24, 24));
    note.iconType = NoteIconType::bell;
    note.color = "#F59E0B";
    out.push_back({"note", AnyAnnotation(note), EditorTool::Kind::select});

    // The three kinds share the same points, 120 across and then 80 at a right angle. Just the
    // area is closed and filled.
    for (MeasureKind kind : {MeasureKind::distance, MeasureKind::area, MeasureKind::angle}) {
        auto m = make<MeasureAnnotation>();
        m.kind = kind;
        m.vertices = {{100, 500}, {220, 500}, {220, 580}};
        m.isClosed = kind == MeasureKind::area;
        m.fillColor = kind == MeasureKind::area ? std::optional<QString>("#22C55E") : std::nullopt;
        m.scale.realValue = 100;
        // Replaces the default box from make with one worked out from the measurement, so it has
        // to come after the vertices are set.
        m.bounds = m.computedBounds();
        // The enum's value is used as an index into its table of names, so the table must keep the
        // order of the enum.
        out.push_back({QString("measure-") + EnumNames<MeasureKind>::names[int(kind)], AnyAnnotation(m),
                       EditorTool::Kind::select});
    }

    auto stamp = make<StampAnnotation>();
    stamp.opacity = 0.6;
    out.push_back({"stamp", AnyAnnotation(stamp), EditorTool::Kind::select});
    out.push_back({"image", AnyAnnotation(make<ImageAnnotation>()), EditorTool::Kind::select});
    out.push_back({"chart", AnyAnnotation(make<ChartAnnotation>()), EditorTool::Kind::select});
    out.push_back({"link", AnyAnnotation(make<LinkAnnotation>()), EditorTool::Kind::select});
    auto sig = make<SignatureAnnotation>();
    sig.kind = SignatureKind::draw;
    out.push_back({"signature", AnyAnnotation(sig), EditorTool::Kind::select});

    // Looks the same as the rectangle above, so what differs between the two panels comes from the
    // lock.
    auto locked = rect;
    locked.id = QUuid::createUuid();
    locked.isLocked = true;
    out.push_back({"locked-rectangle", AnyAnnotation(locked), EditorTool::Kind::select});

    // From here on no annotation is given, so nothing is selected and the panel follows the tool.
    out.push_back({"tool-none", std::nullopt, EditorTool::Kind::select});
    out.push_back({"tool-pen", std::nullopt, EditorTool::Kind::pen});
    out.push_back({"tool-text", std::nullopt, EditorTool::Kind::text});
    out.push_back({"tool-note", std::nullopt, EditorTool::Kind::stickyNote});
    out.push_back({"tool-editimage", std::nullopt, EditorTool::Kind::editImage});
    return out;
}

// The inspector of one subject, as tall as its content.
QImage renderPanel(const Subject& subject, Appearance appearance)
{
    // New for every panel, so no selection or tool setting from one subject can show up in the
    // next.
    auto store = std::make_shared<AnnotationStore>();
    auto toolState = std::make_shared<EditorToolState>();
    toolState->setCurrentTool(subject.tool);
    if (subject.annotation) {
        // Added first, because the selection goes by the id of an annotation in the store.
        store->addAnnotation(*subject.annotation);
        store->select(subject.annotation->id());
    }
    SwatchInspectorView view;
    view.setStore(store);
    view.setToolState(toolState);
    // There is no document here, so the card is told of a fixed page of 612 by 792 points, US
    // Letter, whichever page it asks for.
    view.layoutCard()->pageGeometry = [](qint64) {
        return std::optional(SelectionLayoutCard::PageGeometry{QRectF(0, 0, 612, 792), 0});
    };
    // Starts out very tall so that the content can be laid out in full; the height is cut to fit
    // once it has been measured.
    view.resize(300, 2400);
    view.show();
    view.reload();
    settle();
    setAppearance(appearance);
    QWidget* content = view.scrollView()->widget();
    // Read after the appearance is set and the events have run, so that it measures the content as
    // it will be drawn. The scroll area's own size would not tell how tall the content is.
    const int height = content->layout()->sizeHint().height();
    view.resize(300, std::max(height, 200));
    settle();
    return view.grab().toImage();
}

} // namespace

DAVU_GALLERY(InspectorPanels)
{
    for (const auto& [appearance, suffix] :
         {std::pair{Appearance::light, QString("light")}, std::pair{Appearance::dark, QString("dark")}}) {
        std::vector<QImage> panels;
        // The subjects are built again for each appearance, so the dark panels do not depend on
        // anything done to the light ones.
        for (const Subject& s : subjects()) {
            QImage img = renderPanel(s, appearance);
            save(img, out, s.name + "-" + suffix);
            panels.push_back(img);
        }
        // One contact sheet per appearance, panels side by side in rows of six.
        const int perRow = 6;
        int rowHeight = 0;
        std::vector<int> rowHeights;
        for (size_t i = 0; i < panels.size(); ++i) {
            rowHeight = std::max(rowHeight, panels[i].height());
            // The second test closes a last row that is not full. With 23 panels the rows end at
            // indexes 5, 11, 17 and 22, which gives four heights.
            if ((i + 1) % perRow == 0 || i + 1 == panels.size()) {
                rowHeights.push_back(rowHeight);
                rowHeight = 0;
            }
        }
        int total = 0;
        for (int h : rowHeights)
            total += h + 10;
        // The list of subjects is fixed and not empty, so there is a first panel to ask.
        const qreal dpr = panels.front().devicePixelRatio();
        QImage sheet(QSize(int((300 + 10) * perRow * dpr), int(total * dpr)), QImage::Format_ARGB32_Premultiplied);
        // Lets the painter below work in logical units, in which a panel is 300 wide and its
        // column 310.
        sheet.setDevicePixelRatio(dpr);
        sheet.fill(appearance == Appearance::light ? Qt::lightGray : Qt::black);
        QPainter p(&sheet);
        int y = 0;
        for (size_t i = 0; i < panels.size(); ++i) {
            // Panel 7, for example, lands in column 1 of the second row, at x = 310.
            const int col = int(i) % perRow;
            p.drawImage(QPointF(col * 310, y), panels[i]);
            // Moves down only after the last panel of a row, so the panels of one row share their
            // top edge.
            if (col == perRow - 1 || i + 1 == panels.size())
                y += rowHeights[i / perRow] + 10;
        }
        // The painter has to let go of the image before it is saved.
        p.end();
        save(sheet, out, "sheet-" + suffix);
    }
    setAppearance(std::nullopt);
}
