#include "SampleAnnotations.h"
#include "model/AnnotationClipboard.h"
#include "model/AnnotationStore.h"
#include "model/AnnotationStyle.h"
#include "support/TempEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace davu;

namespace {

template <typename K>
K kind(const QString& color = QStringLiteral("#112233"), double opacity = 0.8)
{
    K k;
    static_cast<AnnotationBase&>(k) = AnnotationBase::fresh(0, QRectF(10, 10, 100, 50));
    k.color = color;
    k.opacity = opacity;
    return k;
}

ShapeAnnotation shape(ShapeType type, std::optional<QString> fill = std::nullopt, double width = 2)
{
    auto s = kind<ShapeAnnotation>("#AA0000", 0.9);
    s.shapeType = type;
    s.fillColor = fill;
    s.lineWidth = width;
    s.borderStyle = BorderStyle::dashed;
    s.hatchPattern = HatchPattern::diagonal;
    s.arrowEndStyle = ArrowEndStyle::doubleEnd;
    return s;
}

PolyShapeAnnotation poly(bool closed, std::optional<QString> fill)
{
    auto p = kind<PolyShapeAnnotation>("#00AA00", 0.7);
    p.isClosed = closed;
    p.fillColor = fill;
    p.lineWidth = 4;
    p.borderStyle = BorderStyle::dotted;
    p.vertices = {{10, 10}, {60, 10}, {60, 60}};
    return p;
}

MeasureAnnotation measure(MeasureKind k)
{
    auto m = kind<MeasureAnnotation>("#0000AA", 1);
    m.kind = k;
    m.vertices = {{100, 100}, {200, 100}, {200, 180}};
    m.fillColor = QStringLiteral("#FFFF00");
    m.lineWidth = 1.5;
    m.labelFontSize = 12;
    m.bounds = m.computedBounds();
    return m;
}

FreeTextAnnotation textBox(bool autoSize = true)
{
    auto b = kind<FreeTextAnnotation>("#222222", 1);
    b.text = QStringLiteral("Hello there");
    b.fontName = QStringLiteral("Helvetica");
    b.fontSize = 14;
    b.autoSize = autoSize;
    b.bounds = QRectF(10, 10, 300, 200);
    b.backgroundColor = QStringLiteral("#EEEEEE");
    b.borderColor = QStringLiteral("#333333");
    b.borderWidth = 2;
    b.borderStyle = BorderStyle::dashDot;
    return b;
}

SignatureAnnotation signature(std::optional<SignatureKind> k)
{
    auto s = kind<SignatureAnnotation>("#101010", 1);
    s.kind = k;
    s.lineWidth = 3;
    return s;
}

} // namespace

TEST(AnnotationStyleTest, CaptureTakesWhatEachKindHas)
{
    struct Case {
        const char* name;
        AnyAnnotation source;
        std::function<void(AnnotationStyle&)> expected; // fields beyond sourceType
    };
    const Case cases[] = {
        {"image: opacity only", kind<ImageAnnotation>(), [](auto& s) { s.opacity = 0.8; }},
        {"stamp: opacity only", kind<StampAnnotation>(), [](auto& s) { s.opacity = 0.8; }},
        {"redaction: colour, no opacity", kind<RedactAnnotation>(), [](auto& s) { s.color = "#112233"; }},
        {"sticky note: colour and opacity", kind<StickyNoteAnnotation>(),
         [](auto& s) { s.color = "#112233"; s.opacity = 0.8; }},
        {"ink", [] { auto i = kind<InkAnnotation>(); i.lineWidth = 5; return i; }(),
         [](auto& s) { s.color = "#112233"; s.opacity = 0.8; s.lineWidth = 5; }},
        {"drawn signature", signature(SignatureKind::draw),
         [](auto& s) { s.color = "#101010"; s.opacity = 1; s.lineWidth = 3; }},
        {"picture signature keeps its colour out", signature(SignatureKind::image),
         [](auto& s) { s.opacity = 1; s.lineWidth = 3; }},
        {"line", shape(ShapeType::line, "#FF0000"),
         [](auto& s) { s.color = "#AA0000"; s.opacity = 0.9; s.lineWidth = 2; s.borderStyle = BorderStyle::dashed; }},
        {"arrow", shape(ShapeType::arrow),
         [](auto& s) {
             s.color = "#AA0000"; s.opacity = 0.9; s.lineWidth = 2; s.borderStyle = BorderStyle::dashed;
             s.arrowEndStyle = ArrowEndStyle::doubleEnd;
         }},
        {"rectangle without fill", shape(ShapeType::rectangle),
         [](auto& s) {
             s.color = "#AA0000"; s.opacity = 0.9; s.lineWidth = 2; s.borderStyle = BorderStyle::dashed;
             s.hasFill = true; s.hatchPattern = HatchPattern::diagonal;
         }},
        {"cloud with fill: no hatching", shape(ShapeType::cloud, "#00FF00"),
         [](auto& s) {
             s.color = "#AA0000"; s.opacity = 0.9; s.lineWidth = 2; s.borderStyle = BorderStyle::dashed;
             s.hasFill = true; s.fillColor = "#00FF00";
         }},
        {"open polyline: no fill", poly(false, "#00FF00"),
         [](auto& s) { s.color = "#00AA00"; s.opacity = 0.7; s.lineWidth = 4; s.borderStyle = BorderStyle::dotted; }},
        {"closed polygon", poly(true, "#00FF00"),
         [](auto& s) {
             s.color = "#00AA00"; s.opacity = 0.7; s.lineWidth = 4; s.borderStyle = BorderStyle::dotted;
             s.hasFill = true; s.fillColor = "#00FF00";
         }},
        {"distance: no fill", measure(MeasureKind::distance),
         [](auto& s) {
             s.color = "#0000AA"; s.opacity = 1; s.lineWidth = 1.5; s.borderStyle = BorderStyle::solid;
             s.labelFontSize = 12;
         }},
        {"area", measure(MeasureKind::area),
         [](auto& s) {
             s.color = "#0000AA"; s.opacity = 1; s.lineWidth = 1.5; s.borderStyle = BorderStyle::solid;
             s.labelFontSize = 12; s.hasFill = true; s.fillColor = "#FFFF00";
         }},
        {"text box without vertical alignment carries middle", textBox(),
         [](auto& s) {
             s.color = "#222222"; s.opacity = 1; s.fontName = "Helvetica"; s.fontSize = 14;
             s.fontWeight = FontWeight::regular; s.isItalic = false; s.textAlignment = TextAlignmentCode::left;
             s.verticalAlignment = TextVerticalAlignment::middle; s.hasBackground = true;
             s.backgroundColor = "#EEEEEE"; s.hasBorder = true; s.borderColor = "#333333"; s.borderWidth = 2;
             s.borderStyle = BorderStyle::dashDot;
         }},
    };
    for (const Case& c : cases) {
        AnnotationStyle expected;
        expected.sourceType = c.source.annotationType();
        c.expected(expected);
        EXPECT_EQ(AnnotationStyle::capture(c.source), expected) << c.name;
    }
    EXPECT_EQ(AnnotationStyle::capture(std::nullopt), AnnotationStyle());
}

TEST(AnnotationStyleTest, ApplyGivesEachTargetOnlyWhatItUnderstands)
{
    struct Case {
        const char* name;
        AnyAnnotation source;
        AnyAnnotation target;
        bool changed;
        std::function<void(AnyAnnotation&)> expected; // the target's fields after apply
    };
    const auto rect = [] { auto r = shape(ShapeType::rectangle, "#0000FF", 6); r.color = "#000000"; r.opacity = 1;
                            r.borderStyle = BorderStyle::solid; r.hatchPattern = HatchPattern::none; return r; }();
    const auto line = [] { auto l = shape(ShapeType::line); l.color = "#000000"; l.opacity = 1; l.lineWidth = 1;
                            l.borderStyle = BorderStyle::solid; l.arrowEndStyle = ArrowEndStyle::none; return l; }();
    auto arrow = line;
    arrow.shapeType = ShapeType::arrow;
    auto circle = rect;
    circle.shapeType = ShapeType::circle;
    auto topBox = textBox();
    topBox.verticalAlignment = TextVerticalAlignment::top;
    auto otherBox = textBox();
    otherBox.fontName = "Courier";
    otherBox.backgroundColor.reset();
    otherBox.borderColor.reset();
    otherBox.borderWidth = 0;

    const Case cases[] = {
        {"image style changes only an ink's opacity", kind<ImageAnnotation>("#FF0000", 0.3), kind<InkAnnotation>(),
         true, [](AnyAnnotation& t) { t.base().opacity = 0.3; }},
        {"redaction style changes a rectangle's colour only", kind<RedactAnnotation>("#123456", 0.1), rect, true,
         [](AnyAnnotation& t) { t.base().color = "#123456"; }},
        {"opacity does not reach a redaction", kind<ImageAnnotation>("#000000", 0.5), kind<RedactAnnotation>(), false,
         [](AnyAnnotation&) {}},
        {"colour does not reach a stamp", kind<InkAnnotation>("#ABCDEF", 0.8), kind<StampAnnotation>("#000000"),
         false, [](AnyAnnotation&) {}},
        {"rectangle without fill removes a circle's fill", shape(ShapeType::rectangle), circle, true,
         [](AnyAnnotation& t) {
             auto& c = *t.as<ShapeAnnotation>();
             c.color = "#AA0000"; c.opacity = 0.9; c.lineWidth = 2; c.borderStyle = BorderStyle::dashed;
             c.fillColor.reset(); c.hatchPattern = HatchPattern::diagonal;
         }},
        {"rectangle onto line: colour, opacity, width, dash", shape(ShapeType::rectangle, "#00FF00"), line, true,
         [](AnyAnnotation& t) {
             auto& l = *t.as<ShapeAnnotation>();
             l.color = "#AA0000"; l.opacity = 0.9; l.lineWidth = 2; l.borderStyle = BorderStyle::dashed;
         }},
        {"line keeps a rectangle's fill", shape(ShapeType::line), rect, true,
         [](AnyAnnotation& t) {
             auto& r = *t.as<ShapeAnnotation>();
             r.color = "#AA0000"; r.opacity = 0.9; r.lineWidth = 2; r.borderStyle = BorderStyle::dashed;
         }},
        {"arrow heads do not reach a line", shape(ShapeType::arrow), line, true,
         [](AnyAnnotation& t) {
             auto& l = *t.as<ShapeAnnotation>();
             l.color = "#AA0000"; l.opacity = 0.9; l.lineWidth = 2; l.borderStyle = BorderStyle::dashed;
         }},
        {"arrow heads reach an arrow", shape(ShapeType::arrow), arrow, true,
         [](AnyAnnotation& t) {
             auto& l = *t.as<ShapeAnnotation>();
             l.color = "#AA0000"; l.opacity = 0.9; l.lineWidth = 2; l.borderStyle = BorderStyle::dashed;
             l.arrowEndStyle = ArrowEndStyle::doubleEnd;
         }},
        {"open polyline keeps a polygon's fill", poly(false, std::nullopt), poly(true, "#FF00FF"), false,
         [](AnyAnnotation&) {}},
        {"polygon stroke onto a rectangle", poly(true, std::nullopt), rect, true,
         [](AnyAnnotation& t) {
             auto& r = *t.as<ShapeAnnotation>();
             r.color = "#00AA00"; r.opacity = 0.7; r.lineWidth = 4; r.borderStyle = BorderStyle::dotted;
             r.fillColor.reset();
         }},
        {"highlight colour onto ink", [] { auto h = kind<TextMarkupAnnotation>("#FFFF00", 0.5); return h; }(),
         kind<InkAnnotation>(), true, [](AnyAnnotation& t) { t.base().color = "#FFFF00"; t.base().opacity = 0.5; }},
        {"width onto a drawn signature", [] { auto i = kind<InkAnnotation>("#101010", 1); i.lineWidth = 7; return i; }(),
         signature(SignatureKind::draw), true, [](AnyAnnotation& t) { t.as<SignatureAnnotation>()->lineWidth = 7; }},
        {"middle clears a stored vertical alignment", textBox(), topBox, true,
         [](AnyAnnotation& t) { t.as<FreeTextAnnotation>()->verticalAlignment.reset(); }},
        {"text box style onto another box", textBox(), otherBox, true,
         [](AnyAnnotation& t) {
             auto& b = *t.as<FreeTextAnnotation>();
             b.fontName = "Helvetica"; b.backgroundColor = "#EEEEEE"; b.borderColor = "#333333"; b.borderWidth = 2;
             b.bounds = b.fittedBounds();
         }},
        {"a border dash without the border stays off a box",
         shape(ShapeType::line), textBox(), true,
         [](AnyAnnotation& t) { t.base().color = "#AA0000"; t.base().opacity = 0.9; }},
    };
    for (const Case& c : cases) {
        AnyAnnotation target = c.target;
        AnyAnnotation expected = c.target;
        c.expected(expected);
        EXPECT_EQ(AnnotationStyle::capture(c.source).apply(target), c.changed) << c.name;
        EXPECT_EQ(target, expected) << c.name;
    }
}

TEST(AnnotationStyleTest, ApplyRefitsBoundsOnlyForSizeChanges)
{
    struct Case {
        const char* name;
        std::function<void(AnnotationStyle&)> style;
        AnyAnnotation target;
        bool refits;
    };
    const Case cases[] = {
        {"larger font grows an auto-sized box", [](auto& s) { s.fontSize = 40; }, textBox(true), true},
        {"larger font keeps a fixed box", [](auto& s) { s.fontSize = 40; }, textBox(false), false},
        {"new background keeps an auto-sized box",
         [](auto& s) { s.hasBackground = true; s.backgroundColor = "#000000"; }, textBox(true), false},
        {"label size refits a measurement", [](auto& s) { s.labelFontSize = 30; }, measure(MeasureKind::distance), true},
        {"width refits a measurement", [](auto& s) { s.lineWidth = 12; }, measure(MeasureKind::distance), true},
        {"dash alone keeps a measurement", [](auto& s) { s.borderStyle = BorderStyle::dotted; },
         measure(MeasureKind::distance), false},
    };
    for (const Case& c : cases) {
        AnnotationStyle style;
        c.style(style);
        AnyAnnotation target = c.target;
        // Move the frame off its computed place so a refit is visible.
        target.base().bounds = QRectF(1, 2, 3, 4);
        ASSERT_TRUE(style.apply(target)) << c.name;
        QRectF fitted;
        if (const auto* b = target.as<FreeTextAnnotation>())
            fitted = b->fittedBounds();
        else
            fitted = target.as<MeasureAnnotation>()->computedBounds();
        EXPECT_NE(fitted, QRectF(1, 2, 3, 4)) << c.name;
        EXPECT_EQ(target.bounds(), c.refits ? fitted : QRectF(1, 2, 3, 4)) << c.name;
    }
}

TEST(AnnotationStyleTest, OwnStyleAndEmptyStyleChangeNothing)
{
    std::vector<AnyAnnotation> all = test::sampleAnnotations();
    all.insert(all.end(), {textBox(), measure(MeasureKind::area), poly(true, "#010101"), shape(ShapeType::cloud, "#0F0F0F"),
                           signature(SignatureKind::image), signature(std::nullopt)});
    for (const AnyAnnotation& a : all) {
        AnyAnnotation target = a;
        EXPECT_FALSE(AnnotationStyle::capture(a).apply(target)) << int(a.annotationType());
        EXPECT_FALSE(AnnotationStyle().apply(target)) << int(a.annotationType());
        EXPECT_EQ(target, a);
    }
}

class StoreStyleTest : public ::testing::Test {
protected:
    void SetUp() override { QObject::connect(&store, &AnnotationStore::changed, &store, [this] { ++changes; }); }
    test::TempEnvironment env;
    AnnotationStore store;
    int changes = 0;
};

TEST_F(StoreStyleTest, PasteSkipsLockedAndUndoesAsOneStep)
{
    const QDateTime old(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    std::vector<AnyAnnotation> list{kind<InkAnnotation>(), kind<InkAnnotation>(), kind<InkAnnotation>(),
                                     kind<InkAnnotation>("#FF0000", 0.4), kind<InkAnnotation>()};
    for (AnyAnnotation& a : list)
        a.base().modifiedAt = old;
    list[1].base().isLocked = true;
    store.addAnnotations(list);
    store.undoManager().closeGroup();
    const auto before = store.annotations();

    AnnotationStyle red;
    red.color = "#FF0000";
    red.opacity = 0.4;
    const std::vector<QUuid> ids{list[0].id(), list[1].id(), list[3].id(), list[4].id(), QUuid::createUuid()};
    changes = 0;
    ASSERT_TRUE(store.applyStyle(ids, red));
    EXPECT_EQ(changes, 1);
    const auto& after = store.annotations();
    EXPECT_EQ(after[0].color(), "#FF0000");
    EXPECT_GT(after[0].modifiedAt(), old);
    EXPECT_EQ(after[1], before[1]); // locked
    EXPECT_EQ(after[2], before[2]); // not chosen
    EXPECT_EQ(after[3], before[3]); // already that style: not stamped
    EXPECT_EQ(after[4].opacity(), 0.4);
    store.undoManager().closeGroup();

    store.undoManager().undo();
    EXPECT_EQ(store.annotations(), before);
    store.undoManager().redo();
    EXPECT_EQ(store.annotations(), after);

    // Nothing to change: no step, no callback.
    changes = 0;
    EXPECT_FALSE(store.applyStyle(ids, red));
    EXPECT_FALSE(store.applyStyle({list[1].id()}, red));
    EXPECT_EQ(changes, 0);

    store.beginContinuousChange({list[2].id()}, false);
    EXPECT_FALSE(store.applyStyle({list[2].id()}, red));
    store.endContinuousChange();
    EXPECT_EQ(store.annotations()[2].color(), before[2].color());
}

TEST(AnnotationClipboardTest, HoldsOneStyleForEveryThread)
{
    AnnotationClipboard& clip = AnnotationClipboard::shared();
    EXPECT_EQ(&clip, &AnnotationClipboard::shared());
    EXPECT_FALSE(clip.hasStyleClip());
    EXPECT_FALSE(clip.pasteStyle());

    const AnnotationStyle first = AnnotationStyle::capture(AnyAnnotation(textBox()));
    clip.copyStyle(first);
    EXPECT_TRUE(clip.hasStyleClip());
    EXPECT_EQ(clip.pasteStyle(), first);

    // Another window copies from another thread; every reader sees one whole style.
    const AnnotationStyle second = AnnotationStyle::capture(AnyAnnotation(shape(ShapeType::arrow)));
    std::vector<std::thread> threads;
    std::atomic<int> torn = 0;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                if (t % 2 == 0) {
                    clip.copyStyle(i % 2 ? first : second);
                } else {
                    const auto got = clip.pasteStyle();
                    if (!got || (*got != first && *got != second))
                        ++torn;
                }
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(torn, 0);
    clip.copyStyle(second);
    EXPECT_EQ(clip.pasteStyle(), second);
}
