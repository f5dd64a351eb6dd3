// Measuring: the scale chip, a scale applied to one measurement, the warning
// on crossing outlines, and in a shown editor the heads-up strip, the
// calibration hand-off to the scale sheet and the chip in the tool row.
#include "editor/EditorChrome.h"
#include "editor/EditorMeasurement.h"
#include "editor/EditorToolActivation.h"
#include "editor/ShownEditor.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/ToolTileButton.h"
#include "model/AnnotationStore.h"
#include "model/MeasureAnnotation.h"
#include "strings/Strings.h"
#include "editor/SessionPieces.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"
#include "tools/measure/MeasureHUDView.h"
#include "tools/controllers/MeasureToolController.h"
#include "support/EventWait.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QToolButton>

#include <memory>
#include <optional>

using namespace davu;
using K = EditorTool::Kind;
using Mode = MeasureToolController::Mode;

namespace {

// The arguments read in the order of the tool tip: scale(1, cm, 2.5, m) is "1 cm = 2.5 m".
MeasureScale scale(double page, MeasureUnit pageUnit, double real, MeasureUnit realUnit)
{
    return MeasureScale{page, pageUnit, real, realUnit, 2};
}

// Builds a measurement on the first page. The bounds start as an empty rectangle and are computed
// from the annotation itself, so that call has to follow the vertices. Only an area is closed: the
// same four points given as a perimeter have three edges, not four.
MeasureAnnotation measure(MeasureKind kind, std::vector<QPointF> vertices)
{
    MeasureAnnotation m;
    static_cast<AnnotationBase&>(m) = AnnotationBase::fresh(0, QRectF());
    m.kind = kind;
    m.vertices = std::move(vertices);
    m.isClosed = kind == MeasureKind::area;
    m.bounds = m.computedBounds();
    return m;
}

// The measuring side of one document without the tools: the view it shows
// its sheet and warnings over, shown as the editor's would be.
class EditorMeasurementTest : public ::testing::Test {
protected:
    // Declaration order matters: the initialiser of `measurement` uses both the session and the
    // view, so these two have to be constructed before it.
    test::SessionPieces pieces;
    QWidget view;
    EditorMeasurement* measurement = new EditorMeasurement(pieces.session, &view);

    void SetUp() override
    {
        pieces.open(QStringLiteral("plan.pdf"), test::PdfFixtureBuilder().addPages(2).build());
        view.resize(900, 700);
        view.show();
    }
    AnnotationStore& store() const { return pieces.store(); }
};

// One scale with the texts expected for it, shared by the test of the chip alone and the test of
// the chip in the tool row.
struct ChipCase {
    MeasureScale scale;
    QString chip;
    QString tip;
};

// The ratio keeps 1 on the page side after both lengths are brought to one unit: 2.5 m is 250 cm,
// so 1 cm = 2.5 m gives 1:250. A drawing larger than life gives a number below one, as 2 cm = 1 cm
// gives 1:0.5, and fractions are kept, as in 1:2.5.
std::vector<ChipCase> chipCases()
{
    using U = MeasureUnit;
    return {
        {scale(1, U::cm, 2.5, U::m), "1:250", "Scale: 1 cm = 2.5 m"},
        {scale(1, U::cm, 1, U::cm), "1:1", "Scale: 1 cm = 1 cm"},
        {scale(2, U::cm, 1, U::cm), "1:0.5", "Scale: 2 cm = 1 cm"},
        {scale(1, U::mm, 2.5, U::mm), "1:2.5", "Scale: 1 mm = 2.5 mm"},
    };
}

} // namespace

TEST_F(EditorMeasurementTest, ScaleChipShowsTheRatioAndTheScaleInItsToolTip)
{
    // The test owns the chip, while the measurement still has to reach it, since the refresh below
    // takes no argument. The callback is empty because the chip is never clicked here.
    std::unique_ptr<ToolTileButton> chip(measurement->makeMeasureScaleChip([] {}));
    chip->show();
    for (const ChipCase& c : chipCases()) {
        SCOPED_TRACE(c.chip.toStdString());
        EXPECT_EQ(EditorMeasurement::scaleChipText(c.scale), c.chip);
        EXPECT_EQ(EditorMeasurement::scaleChipToolTip(c.scale), c.tip);
        store().applyMeasureScale(c.scale, false);
        // The refresh is called by hand here. In the shown editor the chip is expected to follow
        // the store without such a call.
        measurement->refreshMeasureScaleChip();
        EXPECT_EQ(chip->chipLabel()->text(), c.chip);
        EXPECT_EQ(chip->toolTip(), c.tip);
        // Shown whole at once, not clipped to the width of the text before.
        EXPECT_GE(chip->chipLabel()->width(), chip->chipLabel()->naturalWidth());
        EXPECT_GE(chip->tile()->width(), chip->chipLabel()->geometry().right());
    }
}

TEST_F(EditorMeasurementTest, ScaleOfOneMeasurementIsOneUndoStepAndTheSameScaleNone)
{
    // Two points 200 apart; the annotation keeps the scale it was created with, which serves below
    // as the unchanged one.
    const MeasureAnnotation drawn = measure(MeasureKind::distance, {{100, 400}, {300, 400}});
    store().addAnnotations({AnyAnnotation(drawn)});
    store().select(drawn.id);
    int applied = 0;
    QObject::connect(measurement, &EditorMeasurement::scaleApplied, [&applied] { ++applied; });
    const MeasureScale own = drawn.scale;
    const MeasureScaleSheetController::Mode annotationMode = MeasureScaleSheetController::AnnotationMode{own};

    // Adding the annotation may have left a step of its own. Clearing it means that whatever can
    // be undone from here on comes from applying a scale.
    store().undoManager().removeAllActions();
    // Applying the scale the measurement already has must leave nothing to undo, yet it still
    // emits scaleApplied, which is why the count further down is 2 and not 1.
    measurement->applyMeasureScaleResult(own, false, annotationMode);
    EXPECT_FALSE(store().undoManager().canUndo());

    const MeasureScale wider = scale(1, MeasureUnit::cm, 1, MeasureUnit::m);
    measurement->applyMeasureScaleResult(wider, true, annotationMode);
    EXPECT_EQ(store().annotationWithID(drawn.id)->as<MeasureAnnotation>()->scale, wider);
    // In annotation mode the result goes to the one measurement; the document's own scale has to
    // stay at its default.
    EXPECT_EQ(store().documentMeasureScale(), MeasureScale::defaultScale());
    EXPECT_EQ(applied, 2) << "the inspector shows each result";
    store().undoManager().undo();
    EXPECT_EQ(store().annotationWithID(drawn.id)->as<MeasureAnnotation>()->scale, own);
    // One undo brought the old scale back and emptied the stack, which proves that the change was
    // a single step.
    EXPECT_FALSE(store().undoManager().canUndo());
}

TEST_F(EditorMeasurementTest, CrossingAreaOutlineWarnsForTwoSeconds)
{
    // Labels are searched for by text on each call, so the count follows warnings that come and
    // go. Visibility is asked relative to the view, so it does not depend on the view itself being
    // on screen.
    auto warnings = [this] {
        int shown = 0;
        for (QLabel* label : view.findChildren<QLabel*>())
            shown += label->text() == Strings::measureSelfIntersect() && label->isVisibleTo(&view) ? 1 : 0;
        return shown;
    };
    const std::vector<QPointF> square{{100, 600}, {200, 600}, {200, 500}, {100, 500}};
    // The first edge, (100, 400) to (200, 300), and the third, (200, 400) to (100, 300), cross at
    // (150, 350). The square has the same kind of corners but no such crossing.
    const std::vector<QPointF> bowTie{{100, 400}, {200, 300}, {200, 400}, {100, 300}};
    struct Case {
        const char* name;
        MeasureKind kind;
        std::vector<QPointF> outline;
        int warned;
    };
    // The bow tie comes last because its warning stays up for a while and would be counted in any
    // case after it. The perimeter uses the same crossing points, which shows that only the area
    // kind is warned about.
    const Case cases[] = {
        {"a square", MeasureKind::area, square, 0},
        {"a crossing perimeter", MeasureKind::perimeter, bowTie, 0},
        {"a bow tie", MeasureKind::area, bowTie, 1},
    };
    for (const Case& c : cases) {
        measurement->warnIfSelfIntersecting(measure(c.kind, c.outline));
        EXPECT_EQ(warnings(), c.warned) << c.name;
    }
    // Still there at 1.7 s: a precise timer of the test's own, due before the
    // warning's (2 s, give or take the 5% Qt allows), runs before it however
    // long the machine keeps both waiting. Then it goes.
    std::optional<int> shownLate;
    QTimer::singleShot(EditorMeasurement::selfIntersectWarningMs - 300, Qt::PreciseTimer,
                       [&] { shownLate = warnings(); });
    // An optional tells "the timer has not fired yet" from "it fired and saw no warning", which
    // would be a value of 0.
    test::waitFor([&] { return shownLate.has_value(); });
    EXPECT_EQ(*shownLate, 1);
    test::waitFor([&] { return warnings() == 0; });
}

namespace {

// The shown editor: the measuring tools, the heads-up strip over its pages
// and the tool row.
class EditorMeasurementWindowTest : public ::testing::Test, public test::ShownEditor {
protected:
    test::TempEnvironment env;

    void SetUp() override
    {
        open(env.root() + QStringLiteral("/plan.pdf"), test::PdfFixtureBuilder().addPages(2).build());
    }

    EditorMeasurement& measurement() const { return *editor->measurement(); }
    MeasureHUDView& hud() const { return *measurement().measureHUD(); }
    // Looked up on each call instead of being kept, so it reflects the controller now in the
    // measure slot. The result is null when the slot holds none or one of another type.
    MeasureToolController* tool() const
    {
        return dynamic_cast<MeasureToolController*>(editor->activation().controller(ToolSlot::measure));
    }
    AnnotationStore& store() const { return editor->store(); }
    int measures() const { return measurement().measureAnnotations(); }

    // What the strip shows, gathered in one value so that a single comparison covers the text and
    // both buttons.
    struct HudState {
        QString text;
        bool undo = false;
        bool done = false;
        QString doneTitle;
        bool operator==(const HudState&) const = default;
    };
    // The buttons are asked for visibility relative to the strip, so the answer holds even while
    // the strip itself is hidden. The title of the done button is read whether or not that button
    // shows, hence expected states name a title even with `done` false.
    HudState hudState() const
    {
        return {hud().label()->text(), hud().undoButton()->isVisibleTo(&hud()), hud().doneButton()->isVisibleTo(&hud()),
                hud().doneButton()->text()};
    }
};

} // namespace

// The chip in the shown editor's measure row follows the document's scale,
// and the row makes room for it.
TEST_F(EditorMeasurementWindowTest, ScaleChipInTheToolRowFollowsTheDocumentScale)
{
    editor->activation().chooseTab(EditorTab::measure);
    ToolTileButton* chip = nullptr;
    // The scale chip is recognised by having a chip label; the row's buttons without one are
    // passed over.
    for (const auto& [button, tool] : editor->chrome()->toolRowButtons())
        if (button->chipLabel())
            chip = button;
    ASSERT_NE(chip, nullptr);
    for (const ChipCase& c : chipCases()) {
        store().applyMeasureScale(c.scale, false);
        EXPECT_EQ(chip->chipLabel()->text(), c.chip);
        // The text is checked at once, but the width only after pending events have run, since the
        // row's layout may settle through them.
        QCoreApplication::processEvents();
        EXPECT_GE(chip->width(), chip->tile()->width()) << c.chip.toStdString();
    }
}

TEST_F(EditorMeasurementWindowTest, CalibrationHandsTheDraggedLengthToTheScaleSheet)
{
    // A case starts from one tool, drags or cancels, and names what must follow. Calibration
    // started from the pen ends on the distance tool, while calibration started from the area tool
    // comes back to area, so a measuring tool already in use is restored.
    struct Case {
        const char* name;
        EditorTool from;
        double dragPoints;         // along the page, 0 for none
        bool cancelOnHud;
        bool sheetOpens;
        bool stillCalibrating;
        EditorTool toolAfter;
        Mode modeAfter;
    };
    const Case cases[] = {
        {"from the pen, a long drag", EditorTool(K::pen), 144, false, true, false, EditorTool(K::measureDistance),
         Mode::distance},
        {"a drag too short to count", EditorTool(K::pen), 2, false, false, true, EditorTool(K::measureDistance),
         Mode::calibrate},
        {"cancelled on the strip", EditorTool(K::pen), 0, true, false, false, EditorTool(K::measureDistance),
         Mode::distance},
        {"from the area tool", EditorTool(K::measureArea), 144, false, true, false, EditorTool(K::measureArea),
         Mode::area},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->activation().activate(c.from);
        // The last sheet may be one left from an earlier case, so an opened sheet is detected by
        // the pointer changing, not by its being non-null.
        MeasureScaleSheetController* before = measurement().lastSheet();
        measurement().startMeasureCalibration();
        ASSERT_NE(tool(), nullptr);
        EXPECT_EQ(tool()->mode, Mode::calibrate);
        EXPECT_TRUE(hud().isVisible());
        // While calibrating, the done button carries the Cancel title and is there before any
        // drag, with nothing to undo.
        EXPECT_EQ(hudState(), (HudState{Strings::measureHintCalibrate(), false, true, Strings::commonCancel()}));

        if (c.dragPoints > 0) {
            // Both ends lie on one horizontal line, so the length in page points is just the
            // difference in x: 244 - 100 = 144 for the long drag.
            const QPointF a = onPage(QPointF(100, 500));
            const QPointF b = onPage(QPointF(100 + c.dragPoints, 500));
            press(a);
            move((a + b) / 2);
            move(b);
            if (c.dragPoints > 10) { // the strip follows the drag with the length so far
                EXPECT_EQ(hud().label()->text(), tool()->statusText().value_or(QString()));
            }
            release(b);
        }
        if (c.cancelOnHud)
            hud().doneButton()->click();

        EXPECT_EQ(measures(), 0) << "calibration stores no measurement";
        // The drag of 2 points leaves calibration running so that the user can try again; a
        // counted drag and a cancel both end it.
        EXPECT_EQ(measurement().isCalibratingMeasure(), c.stillCalibrating);
        EXPECT_EQ(editor->activation().currentTool(), c.toolAfter);
        EXPECT_EQ(tool()->mode, c.modeAfter);
        MeasureScaleSheetController* sheet = measurement().lastSheet();
        ASSERT_EQ(sheet != before, c.sheetOpens);
        if (c.sheetOpens) {
            // The sheet's mode is a variant, and this pointer is null unless the sheet was opened
            // for calibration.
            const auto* mode = std::get_if<MeasureScaleSheetController::CalibrationMode>(&sheet->mode());
            ASSERT_NE(mode, nullptr);
            EXPECT_NEAR(mode->lengthInPoints, c.dragPoints, 0.5);
            // 144 points are 50.8 mm; calling them 5 m makes 1 mm = 0.0984 m.
            sheet->realField()->setText(QStringLiteral("5"));
            sheet->confirm();
            const MeasureScale applied = store().documentMeasureScale();
            EXPECT_EQ(applied.pageUnit, MeasureUnit::mm);
            // Page points become millimetres through 72 points and 25.4 mm to the inch: 144 / 72 *
            // 25.4 = 50.8.
            EXPECT_NEAR(applied.realValue, 5.0 / (c.dragPoints / 72 * 25.4), 1e-3);
            // The confirmed scale went to the document, so it is put back to the default before
            // the next case.
            store().applyMeasureScale(MeasureScale::defaultScale(), false);
        }
        // Needed after the short drag, which is still calibrating at this point; otherwise the
        // next case would begin in that state.
        measurement().endMeasureCalibration();
    }
}

TEST_F(EditorMeasurementWindowTest, StripFollowsAPerimeterDraftWithUndoAndDone)
{
    editor->activation().activate(EditorTool(K::measurePerimeter));
    EXPECT_EQ(hudState(), (HudState{Strings::measureHintPoly(), false, false, Strings::commonDone()}));

    // One vertex is enough to offer undo, but not to offer Done, and the hint stays because there
    // is no length yet.
    click(onPage(QPointF(100, 600)));
    EXPECT_EQ(hudState(), (HudState{Strings::measureHintPoly(), true, false, Strings::commonDone()}));
    click(onPage(QPointF(200, 600)));
    // Hovering places no vertex, yet it extends the live length to the pointer, so the strip now
    // shows a status in place of the hint.
    hover(onPage(QPointF(200, 500)));
    const QString live = tool()->statusText().value_or(QString());
    ASSERT_FALSE(live.isEmpty());
    EXPECT_EQ(hudState(), (HudState{live, true, true, Strings::commonDone()}));

    hud().undoButton()->click();
    // Undo on the strip takes back the last placed vertex of the draft: two were clicked, one
    // remains.
    EXPECT_EQ(tool()->vertices.size(), 1u);
    click(onPage(QPointF(200, 600)));
    click(onPage(QPointF(200, 500)));
    // Finishing with three placed vertices stores one perimeter and empties the draft.
    hud().doneButton()->click();
    EXPECT_EQ(measures(), 1);
    EXPECT_TRUE(tool()->vertices.empty());

    // Leaving the measuring tools hides the strip.
    editor->activation().activate(EditorTool(K::select));
    EXPECT_FALSE(hud().isVisible());
}
