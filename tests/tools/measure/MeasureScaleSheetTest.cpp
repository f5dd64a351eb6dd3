/*
 * Drives the scale sheet through its document, annotation and calibration modes by way of its own
 * controls. Tests write into the fields, call refreshResult, and then read the parsed scale, the
 * result pill and the selected preset. A sheet ends either through confirm, which hands the scale
 * to onFinish, or through startCalibration, which asks for a line to be drawn instead.
 */
#include "tools/measure/MeasureScaleSheetController.h"

#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSMenuButton.h"
#include "design/DSSegmentedView.h"
#include "design/DSToggle.h"
#include "design/DSToggleRow.h"
#include "design/DSValuePill.h"
#include "design/SelectablePillButton.h"
#include "support/TempEnvironment.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace davu;
using Sheet = MeasureScaleSheetController;

namespace {

class MeasureScaleSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The default locale is shared by the whole process, so it is saved here and put back in
        // TearDown. Fixing it keeps the expected number texts independent of the machine.
        m_saved = QLocale();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override { QLocale::setDefault(m_saved); }

    // Builds the sheet's view so its controls are laid out.
    static std::unique_ptr<Sheet> built(Sheet::Mode mode)
    {
        auto sheet = std::make_unique<Sheet>(std::move(mode));
        sheet->view();
        return sheet;
    }

    // Returns the index of the first selected preset, or -1 when the current values match none.
    static int selectedChip(const Sheet& s)
    {
        for (size_t i = 0; i < s.presetChips().size(); ++i)
            if (s.presetChips()[i]->isSelectedPill())
                return int(i);
        return -1;
    }

    test::TempEnvironment m_env;

private:
    QLocale m_saved;
};

} // namespace

TEST_F(MeasureScaleSheetTest, DocumentModeOpensOnTheDefaultScale)
{
    // The second value is the number of existing measurements; it shows up in the apply row's
    // text, and the row is left out when it is zero.
    auto sheet = built(Sheet::DocumentMode{MeasureScale{}, 3});
    EXPECT_EQ(sheet->sheetTitle(), QStringLiteral("Scale"));
    EXPECT_EQ(sheet->pageField()->text(), QStringLiteral("1"));
    EXPECT_EQ(sheet->realField()->text(), QStringLiteral("1"));
    EXPECT_EQ(sheet->pageUnitMenu()->selectedIndex(), 0);
    EXPECT_EQ(sheet->realUnitMenu()->selectedIndex(), 0);
    EXPECT_EQ(selectedChip(*sheet), 0);
    EXPECT_EQ(sheet->resultPill()->text(), QStringLiteral("1 mm = 1 mm · 1:1"));
    EXPECT_EQ(sheet->precisionTabs()->selectedIndex(), 2);
    ASSERT_NE(sheet->applyRow(), nullptr);
    EXPECT_EQ(sheet->applyRow()->titleLabel()->text(), QStringLiteral("Apply to 3 existing measurements"));
    // Changing existing measurements has to be chosen, so the toggle starts off.
    EXPECT_FALSE(sheet->applyRow()->toggle()->isOn());
    EXPECT_NE(sheet->calibrateButton(), nullptr);
    EXPECT_EQ(sheet->presetChips().size(), 11u);
}

TEST_F(MeasureScaleSheetTest, ApplyRowAndCalibrateCardByMode)
{
    EXPECT_EQ(built(Sheet::DocumentMode{MeasureScale{}, 0})->applyRow(), nullptr);
    auto annotation = built(Sheet::AnnotationMode{MeasureScale{}});
    EXPECT_EQ(annotation->applyRow(), nullptr);
    // The row and the button are null in this mode, so code using them has to check first.
    EXPECT_EQ(annotation->calibrateButton(), nullptr);
    EXPECT_EQ(annotation->sheetTitle(), QStringLiteral("Measurement scale"));
    EXPECT_EQ(annotation->sheetWidth(), 500);
}

TEST_F(MeasureScaleSheetTest, FieldsParseAndInvalidInputHidesThePill)
{
    auto sheet = built(Sheet::DocumentMode{MeasureScale{}, 0});
    struct Case {
        QString page, real;
        bool valid;
    };
    // A comma is read as a decimal separator even under the US locale, and fractions are accepted.
    // Zero and negative numbers parse but are no usable scale. The valid fraction comes last, so
    // the same sheet also has to show its pill again after bad input.
    const Case cases[] = {{"1,5", "3", true}, {"1.5", "3", true}, {"0", "3", false}, {"-2", "3", false},
                          {"abc", "3", false}, {"", "3", false},  {"1/8", "1", true}};
    for (const Case& c : cases) {
        sheet->pageField()->setText(c.page);
        sheet->realField()->setText(c.real);
        sheet->refreshResult();
        EXPECT_EQ(sheet->currentScale().has_value(), c.valid) << c.page.toStdString();
        EXPECT_EQ(sheet->resultPill()->isHidden(), !c.valid) << c.page.toStdString();
        if (c.page == QStringLiteral("1,5")) {
            EXPECT_DOUBLE_EQ(sheet->currentScale()->pageValue, 1.5);
        }
    }
    bool called = false;
    sheet->onFinish = [&](const MeasureScale&, bool) { called = true; };
    sheet->pageField()->setText(QStringLiteral("0"));
    // A refused confirm leaves the sheet open: no callback, no response, and only the offending
    // field marked. Correcting the value and refreshing then clears both the message and the mark.
    sheet->confirm();
    EXPECT_FALSE(called);
    EXPECT_FALSE(sheet->errorLabel()->isHidden());
    EXPECT_TRUE(sheet->pageField()->showsError());
    EXPECT_FALSE(sheet->realField()->showsError());
    EXPECT_FALSE(sheet->finishedResponse().has_value());
    sheet->pageField()->setText(QStringLiteral("2"));
    sheet->refreshResult();
    EXPECT_TRUE(sheet->errorLabel()->isHidden());
    EXPECT_FALSE(sheet->pageField()->showsError());
}

TEST_F(MeasureScaleSheetTest, PresetsSetUnitsAndValuesButNotPrecision)
{
    // Starts with precision 1, so a preset that overwrote it would be noticed below.
    auto sheet = built(Sheet::DocumentMode{MeasureScale{1, MeasureUnit::mm, 1, MeasureUnit::mm, 1}, 0});
    sheet->applyPreset(8); // 1/8" = 1'
    EXPECT_EQ(sheet->pageUnit(), MeasureUnit::inch);
    EXPECT_EQ(sheet->realUnit(), MeasureUnit::ft);
    EXPECT_EQ(sheet->pageField()->text(), QStringLiteral("0.125"));
    EXPECT_EQ(sheet->realField()->text(), QStringLiteral("1"));
    EXPECT_EQ(sheet->pageUnitMenu()->selectedIndex(), 2);
    EXPECT_EQ(sheet->realUnitMenu()->selectedIndex(), 5);
    // One foot is 12 inches, and 12 / 0.125 = 96.
    EXPECT_EQ(sheet->resultPill()->text(), QStringLiteral("0.125 in = 1 ft · 1:96"));
    EXPECT_EQ(sheet->precision(), 1);
    EXPECT_EQ(selectedChip(*sheet), 8);

    sheet->realField()->setText(QStringLiteral("2"));
    sheet->refreshResult();
    EXPECT_EQ(selectedChip(*sheet), -1);
    // Presets are matched by value, not by text: 1/8 equals 0.125, so the chip lights up again
    // although the field reads differently.
    sheet->pageField()->setText(QStringLiteral("1/8"));
    sheet->realField()->setText(QStringLiteral("1"));
    sheet->refreshResult();
    EXPECT_EQ(selectedChip(*sheet), 8);

    sheet->applyPreset(99); // out of range: nothing
    EXPECT_EQ(sheet->pageUnit(), MeasureUnit::inch);

    sheet->applyPreset(4); // 1:100
    EXPECT_EQ(sheet->resultPill()->text(), QStringLiteral("1 cm = 1 m · 1:100"));
    sheet->pageUnitMenu()->select(0, true); // mm
    sheet->realUnitMenu()->select(0, true); // mm
    sheet->realField()->setText(QStringLiteral("2.5"));
    sheet->refreshResult();
    // The page field still holds the preset's 1, so the ratio is 2.5 / 1 and keeps its decimal.
    EXPECT_EQ(sheet->resultPill()->text(), QStringLiteral("1 mm = 2.5 mm · 1:2.5"));
}

TEST_F(MeasureScaleSheetTest, UnitsOutsideTheMenuShowTheFirstEntry)
{
    // Neither unit is offered by its menu. The menus fall back to their first entry for display
    // only, while the sheet keeps the real units; taking them from the menu index would change the
    // scale unasked.
    auto sheet = built(Sheet::AnnotationMode{MeasureScale{1, MeasureUnit::m, 1, MeasureUnit::pt, 2}});
    EXPECT_EQ(sheet->pageUnitMenu()->selectedIndex(), 0);
    EXPECT_EQ(sheet->realUnitMenu()->selectedIndex(), 0);
    EXPECT_EQ(sheet->pageUnit(), MeasureUnit::m);
    EXPECT_EQ(sheet->currentScale()->realUnit, MeasureUnit::pt);
}

TEST_F(MeasureScaleSheetTest, ConfirmHandsOverTheScaleAndApplyFlag)
{
    auto sheet = built(Sheet::DocumentMode{MeasureScale{}, 2});
    std::optional<std::pair<MeasureScale, bool>> result;
    sheet->onFinish = [&](const MeasureScale& s, bool all) { result = std::make_pair(s, all); };
    sheet->applyRow()->toggle()->toggle();
    sheet->confirm();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->second);
    // Confirming without edits must give back an equal scale, so the trip through text and parsing
    // loses nothing.
    EXPECT_EQ(result->first, MeasureScale{});
    EXPECT_EQ(sheet->finishedResponse(), DSSheetController::responseOK);

    auto cancelled = built(Sheet::DocumentMode{MeasureScale{}, 2});
    bool calibrate = false, finished = false;
    cancelled->onFinish = [&](const MeasureScale&, bool) { finished = true; };
    cancelled->onRequestCalibration = [&] { calibrate = true; };
    // Leaves the sheet with a cancel response and reports only the calibration request, so no
    // scale is taken over on the way out.
    cancelled->startCalibration();
    EXPECT_TRUE(calibrate);
    EXPECT_FALSE(finished);
    EXPECT_EQ(cancelled->finishedResponse(), DSSheetController::responseCancel);
}

TEST_F(MeasureScaleSheetTest, CalibrationDerivesTheScaleFromTheDraggedLine)
{
    // The first value is the length of the drawn line: 144 points at 72 to the inch are 2 inches,
    // or 50.8 mm.
    auto sheet = built(Sheet::CalibrationMode{144, MeasureScale{}, 0});
    EXPECT_EQ(sheet->sheetTitle(), QStringLiteral("Calibrate"));
    EXPECT_EQ(sheet->sheetWidth(), 400);
    EXPECT_TRUE(sheet->presetChips().empty());
    // Until a real length is typed there is no ratio, so the pill shows a dash.
    EXPECT_EQ(sheet->resultPill()->text(), QStringLiteral("—"));
    EXPECT_TRUE(sheet->realField()->text().isEmpty());

    sheet->realUnitMenu()->select(2, true); // m
    sheet->realField()->setText(QStringLiteral("5"));
    sheet->refreshResult();
    const auto scale = sheet->currentScale();
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->pageValue, 1);
    EXPECT_EQ(scale->pageUnit, MeasureUnit::mm);
    EXPECT_EQ(scale->realUnit, MeasureUnit::m);
    // The scale is expressed per millimetre of page: 5 m over 50.8 mm is about 0.0984 m, or 98.4
    // mm for each millimetre, which gives the ratio shown below.
    EXPECT_NEAR(scale->realValue, 5 / 50.8, 1e-12);
    EXPECT_EQ(sheet->resultPill()->text(), QStringLiteral("1:98.4"));

    std::optional<MeasureScale> result;
    sheet->onFinish = [&](const MeasureScale& s, bool all) {
        result = s;
        // This mode passes false for the apply flag.
        EXPECT_FALSE(all);
    };
    sheet->confirm();
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, *scale);

    auto empty = built(Sheet::CalibrationMode{144, MeasureScale{}, 0});
    empty->confirm();
    // Only the real length is typed in this mode, so an empty one marks that field and leaves the
    // page field alone.
    EXPECT_TRUE(empty->realField()->showsError());
    EXPECT_FALSE(empty->pageField()->showsError());
}
