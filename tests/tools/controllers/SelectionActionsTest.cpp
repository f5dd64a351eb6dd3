/*
 * Checks how a selection becomes a menu and how annotations are resized, using plain values
 * without a store or canvas. primaryAction handles a single annotation and multiSelectionState a
 * list; both give a State, from which menuEntries builds the ordered entries. The last test covers
 * geometry: contentRect finds the area the drawing fills inside its bounds, applyFrame fits an
 * annotation to new outer bounds, and resizeContent fits it to a new content area.
 */
#include "tools/controllers/SelectionActions.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::SelectionActions;
using K = MenuEntry::Kind;

namespace {

// Takes the annotation by value and returns it, so a temporary of any kind can be wrapped in one
// expression.
AnyAnnotation locked(AnyAnnotation a, bool isLocked = true)
{
    a.base().isLocked = isLocked;
    return a;
}

AnyAnnotation shape(ShapeType type)
{
    ShapeAnnotation s;
    s.shapeType = type;
    return s;
}

// The points follow a parabola: (0, 0), (1, 1), (2, 4), (3, 9). They are all distinct and no three
// lie on one line, so the polygon is never degenerate and only the count matters.
AnyAnnotation polygonOf(int count)
{
    PolyShapeAnnotation p;
    for (int i = 0; i < count; ++i)
        p.vertices.push_back(QPointF(i, i * i));
    return p;
}

// Builds an expected menu. A primary action comes first and brings its own separator; without one
// the list starts directly with the given kinds, so callers must not add a leading separator
// themselves.
std::vector<MenuEntry> entries(std::initializer_list<K> kinds, std::optional<Primary> primary = std::nullopt)
{
    std::vector<MenuEntry> out;
    if (primary) {
        out.push_back(MenuEntry::primaryEntry(*primary));
        out.push_back(MenuEntry::of(K::separator));
    }
    for (K k : kinds)
        out.push_back(MenuEntry::of(k));
    return out;
}

} // namespace

TEST(SelectionActions, PrimaryPerKind)
{
    struct Case {
        const char* name;
        AnyAnnotation a;
        // Index of the selected vertex, or -1 when none is selected.
        qint64 vertex;
        Primary primary;
    };
    // A polygon offers deleteVertex only if a vertex is selected and enough would remain: with 4
    // vertices one can go, with 3 none can. Among the shapes, only the arrow has an action of its
    // own.
    const Case cases[] = {
        {"free text", FreeTextAnnotation{}, -1, Primary::editText},
        {"chart", ChartAnnotation{}, -1, Primary::editChart},
        {"image", ImageAnnotation{}, -1, Primary::replaceImage},
        {"arrow", shape(ShapeType::arrow), -1, Primary::reverseArrow},
        {"line", shape(ShapeType::line), -1, Primary::none},
        {"rectangle", shape(ShapeType::rectangle), -1, Primary::none},
        {"polygon with a deletable vertex", polygonOf(4), 1, Primary::deleteVertex},
        {"polygon at its minimum", polygonOf(3), 1, Primary::none},
        {"polygon without a selected vertex", polygonOf(4), -1, Primary::none},
        {"note", StickyNoteAnnotation{}, -1, Primary::openNote},
        {"audio", AudioAnnotation{}, -1, Primary::playAudio},
        {"file", FileAttachAnnotation{}, -1, Primary::viewFile},
        {"link", LinkAnnotation{}, -1, Primary::openLink},
        {"ink", InkAnnotation{}, -1, Primary::none},
        {"stamp", StampAnnotation{}, -1, Primary::none},
    };
    for (const Case& c : cases)
        EXPECT_EQ(primary(c.a, c.vertex), c.primary) << c.name;
}

TEST(SelectionActions, StatesAndMenus)
{
    const AnyAnnotation text = FreeTextAnnotation{};
    const AnyAnnotation lockedImage = locked(ImageAnnotation{});
    const AnyAnnotation markup = TextMarkupAnnotation{};
    const AnyAnnotation lockedMarkup = locked(TextMarkupAnnotation{});
    const AnyAnnotation ink = InkAnnotation{};
    const AnyAnnotation lockedArrow = locked(shape(ShapeType::arrow));

    struct Case {
        const char* name;
        // Filled by position: the primary action, the count, then five flags. The count stays 0
        // for a single annotation and holds the real number for a multiple selection, even when
        // that is 1. The second flag goes with the duplicate entry, the third with align, and the
        // fourth with the entries that change the selection, such as cut, pasteStyle and
        // deleteSelection.
        State state;
        State expected;
        std::vector<MenuEntry> menu;
    };
    // A single locked annotation gets unlock as its primary action whatever its kind, and loses
    // cut, pasteStyle, lock and deleteSelection. A multiple selection has no primary action and no
    // copyStyle, but keeps lock even when everything in it is locked. One unlocked member is
    // enough to bring back the editing entries. Align needs that as well as a second member: a
    // locked image with unlocked ink can align, a lone ink cannot.
    const Case cases[] = {
        {"nothing", primaryAction(nullptr, -1), State{}, {}},
        {"unlocked free text", primaryAction(&text, -1), State{Primary::editText, 0, true, true, false, true, true},
         entries({K::cut, K::copy, K::paste, K::duplicate, K::separator, K::copyStyle, K::pasteStyle, K::separator,
                  K::bringToFront, K::sendToBack, K::lock, K::saveImage, K::separator, K::deleteSelection},
                 Primary::editText)},
        {"locked image", primaryAction(&lockedImage, -1), State{Primary::unlock, 0, true, true, false, false, true},
         entries({K::copy, K::paste, K::duplicate, K::separator, K::copyStyle, K::separator, K::bringToFront,
                  K::sendToBack, K::saveImage},
                 Primary::unlock)},
        {"unlocked markup", primaryAction(&markup, -1), State{Primary::copyText, 0, true, false, false, true, true},
         entries({K::cut, K::copy, K::paste, K::separator, K::copyStyle, K::pasteStyle, K::separator, K::bringToFront,
                  K::sendToBack, K::lock, K::saveImage, K::separator, K::deleteSelection},
                 Primary::copyText)},
        {"locked markup cannot be duplicated", primaryAction(&lockedMarkup, -1),
         State{Primary::unlock, 0, true, false, false, false, true},
         entries({K::copy, K::paste, K::separator, K::copyStyle, K::separator, K::bringToFront, K::sendToBack,
                  K::saveImage},
                 Primary::unlock)},
        {"locked arrow", primaryAction(&lockedArrow, -1), State{Primary::unlock, 0, true, true, false, false, true},
         entries({K::copy, K::paste, K::duplicate, K::separator, K::copyStyle, K::separator, K::bringToFront,
                  K::sendToBack, K::saveImage},
                 Primary::unlock)},
        {"unlocked ink", primaryAction(&ink, -1), State{Primary::none, 0, true, true, false, true, true},
         entries({K::cut, K::copy, K::paste, K::duplicate, K::separator, K::copyStyle, K::pasteStyle, K::separator,
                  K::bringToFront, K::sendToBack, K::lock, K::saveImage, K::separator, K::deleteSelection})},
        {"three unlocked", multiSelectionState({ink, ink, text}), State{Primary::none, 3, true, true, true, true, true},
         entries({K::cut, K::copy, K::paste, K::duplicate, K::separator, K::pasteStyle, K::separator, K::align,
                  K::bringToFront, K::sendToBack, K::lock, K::saveImage, K::separator, K::deleteSelection})},
        {"three locked", multiSelectionState({lockedImage, lockedImage, lockedArrow}),
         State{Primary::none, 3, true, true, false, false, true},
         entries({K::copy, K::paste, K::duplicate, K::separator, K::bringToFront, K::sendToBack, K::lock,
                  K::saveImage})},
        {"one locked, one unlocked", multiSelectionState({lockedImage, ink}),
         State{Primary::none, 2, true, true, true, true, true},
         entries({K::cut, K::copy, K::paste, K::duplicate, K::separator, K::pasteStyle, K::separator, K::align,
                  K::bringToFront, K::sendToBack, K::lock, K::saveImage, K::separator, K::deleteSelection})},
        {"one unlocked in a multiple selection cannot align", multiSelectionState({ink}),
         State{Primary::none, 1, true, true, false, true, true},
         entries({K::cut, K::copy, K::paste, K::duplicate, K::separator, K::pasteStyle, K::separator,
                  K::bringToFront, K::sendToBack, K::lock, K::saveImage, K::separator, K::deleteSelection})},
        {"empty multiple selection", multiSelectionState({}), State{}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.state, c.expected) << c.name;
        const auto menu = menuEntries(c.state);
        EXPECT_EQ(menu, c.menu) << c.name;
        // Entries drop out with the state, so a whole group can vanish, and its separator must go
        // with it. For the locked image the delete group is missing and the menu ends at
        // saveImage.
        for (size_t i = 1; i < menu.size(); ++i)
            EXPECT_FALSE(menu[i].kind == K::separator && menu[i - 1].kind == K::separator) << c.name;
        // back() on an empty vector is undefined, and the two cases with nothing selected give an
        // empty menu.
        if (!menu.empty()) {
            EXPECT_NE(menu.back().kind, K::separator) << c.name;
        }
    }
    // Equality has to look at the primary action as well as the kind. Otherwise the menu
    // comparisons above would pass with the wrong action in first place.
    EXPECT_EQ(MenuEntry::primaryEntry(Primary::unlock), MenuEntry::primaryEntry(Primary::unlock));
    EXPECT_FALSE(MenuEntry::primaryEntry(Primary::unlock) == MenuEntry::primaryEntry(Primary::openLink));
}

TEST(SelectionActions, ContentRectAndResize)
{
    // Ink inside its bounds with a margin of half its width.
    InkAnnotation ink;
    ink.lineWidth = 4;
    ink.strokes = {{{12, 12}, {30, 20}, {52, 28}}};
    ink.bounds = QRectF(10, 10, 44, 20);
    const AnyAnnotation a = ink;
    // The points span x 12 to 52 and y 12 to 28, which leaves a margin of 2 on each side of the
    // bounds.
    EXPECT_EQ(contentRect(a), QRectF(12, 12, 40, 16));
    // The margins keep their size and only the content scales: 84 - 4 = 80 against the old 40
    // gives a factor of 2 in x. So 52 becomes 12 + 40 * 2 = 92 and 30 becomes 12 + 18 * 2 = 48.
    // The height is unchanged, and so is y.
    const AnyAnnotation wider = applyFrame(a, QRectF(10, 10, 84, 20));
    const auto* out = wider.as<InkAnnotation>();
    EXPECT_EQ(out->bounds, QRectF(10, 10, 84, 20));
    EXPECT_EQ(out->strokes[0].back(), QPointF(92, 28));
    EXPECT_EQ(out->strokes[0][1], QPointF(48, 20));
    EXPECT_EQ(out->lineWidth, 4);
    EXPECT_EQ(out->id, ink.id);

    // Geometry slightly outside the bounds still counts; clearly outside does not.
    InkAnnotation edge = ink;
    // The left bound is 10. A point 0.005 outside is accepted as content, while one 0.02 outside
    // makes contentRect fall back to the full bounds.
    edge.strokes = {{{9.995, 12}, {30, 20}}};
    EXPECT_EQ(contentRect(edge).left(), 9.995);
    edge.strokes = {{{9.98, 12}, {30, 20}}};
    EXPECT_EQ(contentRect(edge), edge.bounds);

    // A frame smaller than the margins gives an empty, never negative, content.
    const AnyAnnotation tiny = applyFrame(a, QRectF(0, 0, 2, 2));
    const auto* t = tiny.as<InkAnnotation>();
    EXPECT_EQ(t->strokes[0].front(), t->strokes[0].back());
    EXPECT_GE(t->bounds.width(), 0);

    // A horizontal line: height stays 0, only x scales, vertical margin kept.
    ShapeAnnotation line;
    line.shapeType = ShapeType::line;
    line.startPoint = QPointF(10, 50);
    line.endPoint = QPointF(30, 50);
    line.bounds = QRectF(8, 48, 24, 4);
    // resizeContent takes the content area, not the outer bounds. The width goes from 20 to 40, so
    // the end moves from x 30 to 50. A height of 0 has no scale factor, so the requested 30 is
    // ignored. The bounds become 40 + 4 by 0 + 4.
    const AnyAnnotation resized = SelectionActions::resizeContent(line, QRectF(10, 50, 40, 30));
    const auto* l = resized.as<ShapeAnnotation>();
    EXPECT_EQ(l->endPoint, QPointF(50, 50));
    EXPECT_EQ(l->bounds, QRectF(8, 48, 44, 4));

    // Measurements never resize; free text stops fitting its text.
    MeasureAnnotation m;
    m.vertices = {{0, 0}, {10, 0}};
    m.bounds = QRectF(-5, -5, 20, 10);
    // Comparing the whole annotation shows that neither the vertices nor the bounds were touched.
    EXPECT_EQ(applyFrame(m, QRectF(0, 0, 100, 100)), AnyAnnotation(m));
    FreeTextAnnotation text;
    // Switched on here so that the check below can show applyFrame turning it off.
    text.autoSize = true;
    text.bounds = QRectF(0, 0, 50, 20);
    const AnyAnnotation grown = applyFrame(text, QRectF(0, 0, 80, 40));
    EXPECT_FALSE(grown.as<FreeTextAnnotation>()->autoSize);
    EXPECT_EQ(grown.bounds(), QRectF(0, 0, 80, 40));

    // Markup quads scale with the frame; none give a zero rectangle.
    TextMarkupAnnotation markup;
    markup.bounds = QRectF(0, 0, 100, 20);
    markup.quads = {QRectF(0, 0, 50, 10), QRectF(0, 10, 100, 10)};
    // Both axes double, and a quad's offset scales along with its size: y 10 and height 10 both
    // become 20.
    const AnyAnnotation scaled = applyFrame(markup, QRectF(0, 0, 200, 40));
    const auto* q = scaled.as<TextMarkupAnnotation>();
    EXPECT_EQ(q->quads[1], QRectF(0, 20, 200, 20));
    EXPECT_EQ(q->bounds, QRectF(0, 0, 200, 40));
    // The resulting bounds come from the quads rather than from the requested frame, so without
    // quads that frame has no effect.
    markup.quads.clear();
    EXPECT_EQ(applyFrame(markup, QRectF(5, 5, 10, 10)).bounds(), QRectF(0, 0, 0, 0));

    // Everything else takes the frame as its bounds.
    StampAnnotation stamp;
    stamp.bounds = QRectF(0, 0, 10, 10);
    EXPECT_EQ(applyFrame(stamp, QRectF(1, 2, 3, 4)).bounds(), QRectF(1, 2, 3, 4));
}
