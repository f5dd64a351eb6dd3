/*
 * Drives the chart builder sheet from specs built in code: tests call its editing methods or send
 * clicks and keys, then read back the spec, the widgets or what the callbacks recorded. The spec
 * held by the controller is the shared state, and some tests edit it without calling `view()`, so
 * editing has to work on the spec alone. Tests that look at widgets call `view()` or `present()`
 * first and then `showPanel`, because `inPanel` and `removeButtons` search only the current panel.
 * `settle` runs queued events and deferred deletions, so that old widgets are not counted and
 * nothing is left pending when a sheet goes out of scope.
 */
#include "charts/ChartBuilderSheetController.h"
#include "charts/ChartKindCard.h"
#include "charts/ChartTemplate.h"
#include "design/ChromeIconButton.h"
#include "design/ClosureSlider.h"
#include "design/DSButton.h"
#include "design/DSInputField.h"
#include "design/DSValuePill.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

using namespace davu;

namespace {

// Replaces the default series but keeps the default categories, of which the tests expect three.
// Every series holds 1, 2, 3, one value per category, so a wrong row shows up as a wrong number.
// For example, `barSpec(2)` gives S1 and S2, both in the same blue.
ChartSpec barSpec(size_t seriesCount)
{
    ChartSpec spec = ChartSpec::defaultSpec();
    spec.series.clear();
    for (size_t i = 0; i < seriesCount; ++i)
        spec.series.push_back({QStringLiteral("S%1").arg(i + 1), {1, 2, 3}, QStringLiteral("#378ADD")});
    return spec;
}

void settle()
{
    // Handling one event can post another, so a single pass might leave follow-up work in the
    // queue.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    // With no event loop running, `processEvents` leaves `deleteLater` requests queued, and
    // `findChildren` would still return those widgets. The null receiver covers the requests of
    // all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Subclasses of `T` match as well, and the order is that of `findChildren`;
// SlidersStoreWholeNumbers depends on it when it takes index 0 for padding and index 1 for corner
// radius. The pointers are borrowed from the panel and must not be used after their widgets are
// gone.
template <typename T>
std::vector<T*> inPanel(ChartBuilderSheetController& sheet)
{
    // Most design views carry no meta-object of their own, so filter by C++ type.
    std::vector<T*> found;
    for (QWidget* w : sheet.currentPanel()->findChildren<QWidget*>())
        if (auto* t = dynamic_cast<T*>(w))
            found.push_back(t);
    return found;
}

// The remove buttons of the data table, by their tooltip.
size_t removeButtons(ChartBuilderSheetController& sheet, const char* tip)
{
    size_t n = 0;
    // The whole tooltip has to match, so counting "Delete" does not pick up the "Delete row"
    // buttons.
    for (ChromeIconButton* b : inPanel<ChromeIconButton>(sheet))
        if (b->toolTip() == QString::fromUtf8(tip))
            ++n;
    return n;
}

// Events in the order they happened, with whether the sheet had ended.
struct Journal {
    std::vector<std::string> events;
};

} // namespace

TEST(ChartBuilderSheetTest, ModeChoosesTitleAndConfirmButton)
{
    struct Case {
        ChartBuilderMode mode;
        const char* title;
        const char* confirm;
    };
    const Case cases[] = {
        {ChartBuilderMode::create(), "New chart", "Add to PDF"},
        {ChartBuilderMode::edit(QUuid::createUuid()), "Edit chart", "Update"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ChartBuilderSheetController sheet(ChartSpec::defaultSpec(), c.mode);
        sheet.view();
        EXPECT_EQ(sheet.sheetTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(sheet.confirmButton()->label()->text(), QString::fromUtf8(c.confirm));
    }
    // Two edit modes built separately from one fixed id must be equal, which means comparison by
    // value. The confirm test needs this when it compares the mode handed to `onFinish` with its
    // own.
    EXPECT_EQ(ChartBuilderMode::edit(QUuid(QStringLiteral("{6f1d2c3a-0000-4000-8000-000000000001}"))),
              ChartBuilderMode::edit(QUuid(QStringLiteral("{6f1d2c3a-0000-4000-8000-000000000001}"))));
    EXPECT_FALSE(ChartBuilderMode::create() == ChartBuilderMode::edit(QUuid::createUuid()));
}

// Without a title the separator goes too: "Bar" first, then "Bar · Sales". Nothing here calls
// `view()`, so the subtitle has to follow the spec alone.
TEST(ChartBuilderSheetTest, SubtitleNamesKindAndTitle)
{
    ChartBuilderSheetController sheet(ChartSpec::defaultSpec(), ChartBuilderMode::create());
    EXPECT_EQ(sheet.subtitle(), QStringLiteral("Bar"));
    sheet.applyTextEdit(ChartBuilderSheetController::TextField::title, QStringLiteral("Sales"));
    EXPECT_EQ(sheet.subtitle(), QStringLiteral("Bar \u00B7 Sales"));
    sheet.selectKind(ChartKind::stackedBar);
    EXPECT_EQ(sheet.subtitle(), QStringLiteral("Stacked bar \u00B7 Sales"));
}

// Confirming ends the sheet first and calls back second, the reverse of cancelling, where the
// callback runs while the sheet has no response yet.
TEST(ChartBuilderSheetTest, ConfirmEndsTheSheetThenHandsOverTheEditedSpec)
{
    ChartBuilderMode mode = ChartBuilderMode::edit(QUuid::createUuid());
    ChartBuilderSheetController sheet(barSpec(1), mode);
    Journal journal;
    std::optional<ChartSpec> result;
    std::optional<ChartBuilderMode> resultMode;
    sheet.onFinish = [&](const ChartSpec& spec, const ChartBuilderMode& m) {
        // The response is read inside the callback, since only there can the test tell whether the
        // sheet had already ended when the spec was handed over.
        journal.events.push_back(sheet.finishedResponse() == DSSheetController::responseOK ? "finish after end"
                                                                                           : "finish before end");
        result = spec;
        resultMode = m;
    };
    // A stray cancel would add a second entry, so comparing the whole journal below also shows
    // that confirming does not cancel.
    sheet.onCancel = [&] { journal.events.push_back("cancel"); };
    sheet.present(nullptr);
    // Panel 1 holds the data table. Its fields are keyed "series,row", so "0,1" is the middle
    // value of the first series, and {1, 2, 3} becomes {1, 42.5, 3}.
    sheet.showPanel(1);
    // Typing into a value cell goes straight into the working copy.
    DSInputField* cell = sheet.valueFields().at(QStringLiteral("0,1"));
    cell->focus();
    // The cell starts out showing the old value; without clearing it, the typed digits would join
    // that text.
    cell->setText(QString());
    // The keys go to the inner editor, so the edit takes the same path as real typing instead of a
    // direct call to `setValue`.
    QTest::keyClicks(cell->editor(), QStringLiteral("42.5"));
    QTest::mouseClick(sheet.confirmButton(), Qt::LeftButton);
    sheet.commit(); // a second confirmation hands nothing over again
    EXPECT_EQ(journal.events, std::vector<std::string>{"finish after end"});
    // Stops the test here if `onFinish` never ran, because the next lines dereference both
    // optionals.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->series[0].values, (std::vector<double>{1, 42.5, 3}));
    EXPECT_EQ(*resultMode, mode);
    // Events queued by closing run now, while the sheet and the locals captured by its callbacks
    // still exist.
    settle();
}

TEST(ChartBuilderSheetTest, EveryCancelPathCallsOnCancelBeforeTheSheetEnds)
{
    enum class Way { cancelButton, closeButton, escape };
    for (Way way : {Way::cancelButton, Way::closeButton, Way::escape}) {
        // A failure prints the number of the way: 0 for the cancel button, 1 for the close button,
        // 2 for escape.
        SCOPED_TRACE(int(way));
        ChartBuilderSheetController sheet(barSpec(2), ChartBuilderMode::create());
        Journal journal;
        sheet.onFinish = [&](const ChartSpec&, const ChartBuilderMode&) { journal.events.push_back("finish"); };
        // `finishedResponse` is empty until the sheet ends, so a callback that came too late would
        // record a different string and fail the journal check.
        sheet.onCancel = [&] { journal.events.push_back(sheet.finishedResponse() ? "cancel after end" : "cancel"); };
        std::optional<int> dismissed;
        sheet.onDismiss = [&](int response) { dismissed = response; };
        sheet.present(nullptr);
        switch (way) {
        case Way::cancelButton: QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton); break;
        case Way::closeButton: QTest::mouseClick(sheet.closeButton(), Qt::LeftButton); break;
        // Escape is exercised through the method itself; no key event is sent.
        case Way::escape: sheet.cancelOperation(); break;
        }
        sheet.finish(DSSheetController::responseCancel); // later calls change nothing
        EXPECT_EQ(journal.events, std::vector<std::string>{"cancel"});
        // Comparing the optional directly also fails when `onDismiss` was never called, as an
        // empty optional equals no response.
        EXPECT_EQ(dismissed, DSSheetController::responseCancel);
        settle();
    }
}

TEST(ChartBuilderSheetTest, PreviewRendersOnceAfterABurstOfEdits)
{
    ChartBuilderSheetController sheet(barSpec(1), ChartBuilderMode::create());
    sheet.view(); // builds the body, which renders once at once
    // Later checks are relative to this count, so they measure only the renders caused by the
    // edits.
    const int initial = sheet.previewRenderCount();
    EXPECT_EQ(initial, 1);
    QElapsedTimer clock;
    clock.start();
    // The first value starts at 1 and goes through 0, 1, 2, 3, 4, so each call really changes the
    // spec. The loop never returns to the event loop, so no timer can fire between two edits.
    for (int i = 0; i < 5; ++i)
        sheet.setValue(0, 0, QString::number(i));
    EXPECT_EQ(sheet.previewRenderCount(), initial);
    EXPECT_TRUE(sheet.isPreviewPending());
    // The render comes once, no sooner than the pause after the last edit.
    test::waitFor([&] { return sheet.previewRenderCount() != initial; });
    // The clock started before the first edit, so it covers at least the whole pause after the
    // last one. The 5 ms of slack allow for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), ChartBuilderSheetController::previewDelayMs - 5);
    // Waits longer than another full pause, so a second render still queued from the burst would
    // have run and been counted.
    QTest::qWait(ChartBuilderSheetController::previewDelayMs + 50);
    EXPECT_EQ(sheet.previewRenderCount(), initial + 1);
    EXPECT_FALSE(sheet.isPreviewPending());
    EXPECT_FALSE(sheet.previewView()->image().isNull());
}

// Each row pairs an edit with a check of the resulting spec. `view()` is not called here, so the
// operations must not depend on a panel having been shown.
TEST(ChartBuilderSheetTest, EditingOperationsChangeOnlyWhatTheyMay)
{
    struct Case {
        const char* name;
        size_t seriesCount;
        std::function<void(ChartBuilderSheetController&)> edit;
        std::function<void(const ChartSpec&)> check;
    };
    // The generic lambdas are turned into the `std::function` types of `Case`. The colour rows
    // belong together: a third series, index 2, takes the third colour, and a ninth, index 8, is
    // back at the first.
    const Case cases[] = {
        {"add series names and colours it by position", 2, [](auto& s) { s.addSeries(); },
         [](const ChartSpec& spec) {
             // A failed ASSERT returns from this lambda only, which is enough to keep the lines
             // below from reading index 2 of a shorter list.
             ASSERT_EQ(spec.series.size(), 3u);
             EXPECT_EQ(spec.series[2].name, QStringLiteral("Series 3"));
             EXPECT_EQ(spec.series[2].colorHex, QStringLiteral("#EF9F27"));
             // A new series gets one zero per category, which keeps its length equal to that of
             // the others.
             EXPECT_EQ(spec.series[2].values, (std::vector<double>{0, 0, 0}));
         }},
        {"ninth series wraps to the first colour", 8, [](auto& s) { s.addSeries(); },
         [](const ChartSpec& spec) { EXPECT_EQ(spec.series[8].colorHex, QStringLiteral("#378ADD")); }},
        {"add row appends an empty category and zeros", 2, [](auto& s) { s.addRow(); },
         [](const ChartSpec& spec) {
             EXPECT_EQ(spec.categories.back(), QString());
             // The new row reaches the second series too, not just the first: {1, 2, 3} becomes
             // {1, 2, 3, 0}.
             EXPECT_EQ(spec.series[1].values, (std::vector<double>{1, 2, 3, 0}));
         }},
        {"delete row removes the values at it", 2, [](auto& s) { s.deleteRow(1); },
         [](const ChartSpec& spec) {
             // Category and value go together. Index 1 takes out the middle category and the 2 in
             // {1, 2, 3}; removing only one of them would shift the later values to the wrong
             // category.
             EXPECT_EQ(spec.categories, (std::vector<QString>{"A", "C"}));
             EXPECT_EQ(spec.series[0].values, (std::vector<double>{1, 3}));
         }},
        {"the last series stays", 1, [](auto& s) { s.deleteSeries(0); },
         [](const ChartSpec& spec) { EXPECT_EQ(spec.series.size(), 1u); }},
        {"unreadable value stores 0", 1, [](auto& s) { s.setValue(0, 2, QStringLiteral("abc")); },
         [](const ChartSpec& spec) { EXPECT_EQ(spec.series[0].values[2], 0); }},
        {"comma decimal", 1, [](auto& s) { s.setValue(0, 0, QStringLiteral("3,5")); },
         [](const ChartSpec& spec) { EXPECT_EQ(spec.series[0].values[0], 3.5); }},
        {"out-of-range indices change nothing", 1,
         [](auto& s) {
             // With one series and three rows, row 3 and series 1 are the first indices past the
             // end, where an off-by-one check would slip. The other calls go further out or below
             // zero, and the whole spec is then compared with a fresh one.
             s.setValue(0, 3, QStringLiteral("9"));
             s.setValue(4, 0, QStringLiteral("9"));
             s.renameSeries(1, QStringLiteral("x"));
             s.renameCategory(7, QStringLiteral("x"));
             s.setSeriesColor(3, QStringLiteral("#000000"));
             s.deleteRow(3);
             s.setLegendPosition(9);
             s.setNumberFormat(-1);
         },
         [](const ChartSpec& spec) { EXPECT_TRUE(spec == barSpec(1)); }},
        {"menus and segments map through their orders", 1,
         [](auto& s) {
             // The arguments are positions in the menu and the segments, not enum values: legend 0
             // means hidden and format 4 means `currencyVND`. Reordering either list changes what
             // an index stores.
             s.setLegendPosition(0);
             s.setNumberFormat(4);
             s.setPadding(12);
             s.setCornerRadius(6);
         },
         [](const ChartSpec& spec) {
             EXPECT_EQ(spec.style.legendPosition, ChartLegendPosition::hidden);
             EXPECT_EQ(spec.numberFormat, ChartNumberFormat::currencyVND);
             EXPECT_EQ(spec.style.padding, 12.0);
             EXPECT_EQ(spec.style.cornerRadius, 6.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sheet for each row keeps one edit from leaking into the next check.
        ChartBuilderSheetController sheet(barSpec(c.seriesCount), ChartBuilderMode::create());
        c.edit(sheet);
        c.check(sheet.spec());
    }
    // With one category left, no row can go.
    ChartSpec single = barSpec(1);
    single.categories = {QStringLiteral("Only")};
    // Shortened along with the categories, so the spec still has one value per category before the
    // delete is tried.
    single.series[0].values = {5};
    ChartBuilderSheetController sheet(single, ChartBuilderMode::create());
    sheet.deleteRow(0);
    EXPECT_EQ(sheet.spec().categories.size(), 1u);
}

// Value columns are 180 wide for a single series and 82 for two, while a pie keeps 180 even with
// three series.
TEST(ChartBuilderSheetTest, DataTableColumnsAndButtonsFollowKindAndSeries)
{
    ChartBuilderSheetController sheet(barSpec(1), ChartBuilderMode::create());
    sheet.view();
    sheet.showPanel(1);
    EXPECT_EQ(sheet.valueFields().at(QStringLiteral("0,0"))->width(), 180);
    // One series: only the three row remove buttons.
    EXPECT_EQ(removeButtons(sheet, "Delete row"), 3u);
    // A lone series has no delete button, in line with `deleteSeries` refusing to remove the last
    // one.
    EXPECT_EQ(removeButtons(sheet, "Delete"), 0u);
    sheet.addSeries();
    // Widgets waiting for deferred deletion would still be children of the panel and would be
    // counted by `removeButtons`.
    settle();
    // Two series times three rows.
    ASSERT_EQ(sheet.valueFields().size(), 6u);
    for (const auto& [key, field] : sheet.valueFields())
        EXPECT_EQ(field->width(), 82) << key.toStdString();
    EXPECT_EQ(removeButtons(sheet, "Delete row"), 3u);
    EXPECT_EQ(removeButtons(sheet, "Delete"), 2u);

    // A pie: wide columns, no series removal, no new series.
    ChartSpec pie = barSpec(3);
    pie.chartType = ChartKind::pie;
    // An empty name is shown by position, so the series at index 1 must appear as "Series 2" in
    // one of the panel's fields.
    pie.series[1].name.clear();
    pie.series[0].values = {1}; // shorter than the categories
    ChartBuilderSheetController pieSheet(pie, ChartBuilderMode::create());
    pieSheet.view();
    pieSheet.showPanel(1);
    EXPECT_EQ(pieSheet.valueFields().at(QStringLiteral("2,1"))->width(), 180);
    EXPECT_EQ(removeButtons(pieSheet, "Delete row"), 3u);
    EXPECT_EQ(removeButtons(pieSheet, "Delete"), 0u);
    // The first series has only one value, so row 2 has nothing behind it; the cell has to show 0
    // instead of reading past the end.
    EXPECT_EQ(pieSheet.valueFields().at(QStringLiteral("0,2"))->text(), QStringLiteral("0"));
    std::vector<QString> names;
    for (DSInputField* f : inPanel<DSInputField>(pieSheet))
        names.push_back(f->text());
    EXPECT_NE(std::find(names.begin(), names.end(), QStringLiteral("Series 2")), names.end());
    // The count guards the check inside the loop: were the button missing altogether, the loop
    // would pass without testing anything. For a pie the button stays in place but is disabled.
    int addSeriesButtons = 0;
    for (DSButton* b : inPanel<DSButton>(pieSheet)) {
        if (b->objectName() == QStringLiteral("addSeries")) {
            ++addSeriesButtons;
            EXPECT_FALSE(b->isEnabled());
        }
    }
    EXPECT_EQ(addSeriesButtons, 1);
}

TEST(ChartBuilderSheetTest, ValueCellsShowShortNumbers)
{
    struct Case {
        double value;
        const char* text;
    };
    // 120 must keep its final zero, so any trimming of zeros has to stop at the decimal point. 0.1
    // must come out without binary rounding digits, and very large values switch to exponent form.
    const Case cases[] = {{3, "3"}, {120, "120"}, {-3, "-3"}, {2.5, "2.5"}, {-0.25, "-0.25"}, {0.1, "0.1"}, {1e20, "1e+20"}};
    for (const Case& c : cases)
        EXPECT_EQ(ChartBuilderSheetController::valueText(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(ChartBuilderSheetTest, SlidersStoreWholeNumbers)
{
    ChartSpec spec = barSpec(1);
    spec.style.padding = 12.7;
    ChartBuilderSheetController sheet(spec, ChartBuilderMode::create());
    sheet.view();
    sheet.showPanel(2);
    // The pointers are fetched once and used again after the sliders move, so moving a slider must
    // update the pill in place and not rebuild the panel.
    const std::vector<ClosureSlider*> sliders = inPanel<ClosureSlider>(sheet);
    const std::vector<DSValuePill*> pills = inPanel<DSValuePill>(sheet);
    ASSERT_EQ(sliders.size(), 2u);
    ASSERT_EQ(pills.size(), 2u);
    EXPECT_EQ(pills[0]->text(), QStringLiteral("12")); // fraction dropped until moved
    EXPECT_EQ(sliders[0]->maxValue(), 40);
    // The slider counts in 10000 steps: 1875 / 10000 × 40 = 7.5, which is stored as 8. Moving
    // rounds to the nearest whole number, whereas the initial 12.7 is merely shown as 12.
    sliders[0]->setValue(1875); // 7.5 of 40
    EXPECT_EQ(sheet.spec().style.padding, 8.0);
    EXPECT_EQ(pills[0]->text(), QStringLiteral("8"));
    // `maximum()` is the last step, not the value; it maps to the top of the range, 40.
    sliders[1]->setValue(sliders[1]->maximum());
    EXPECT_EQ(sheet.spec().style.cornerRadius, 40.0);
}

TEST(ChartBuilderSheetTest, PanelsFollowTheKind)
{
    struct Case {
        ChartKind kind;
        size_t labelFields;
    };
    // The data is the same for all three kinds, so a different number of fields on panel 3 can
    // only come from the kind.
    for (const Case& c : {Case{ChartKind::radar, 2}, Case{ChartKind::pie, 2}, Case{ChartKind::scatter, 4}}) {
        SCOPED_TRACE(rawValue(c.kind).toStdString());
        ChartSpec spec = barSpec(1);
        spec.chartType = c.kind;
        ChartBuilderSheetController sheet(spec, ChartBuilderMode::create());
        sheet.view();
        sheet.showPanel(3);
        EXPECT_EQ(inPanel<DSInputField>(sheet).size(), c.labelFields);
    }

    ChartBuilderSheetController sheet(barSpec(1), ChartBuilderMode::create());
    sheet.view();
    ASSERT_EQ(sheet.typeCards().size(), 10u);
    EXPECT_TRUE(sheet.typeCards().at(ChartKind::bar)->isSelectedCard());
    // Rows of 3, 3, 3 and 1 cards.
    std::vector<QWidget*> rows;
    std::vector<int> counts;
    for (ChartKind kind : allCases<ChartKind>()) {
        QWidget* rowView = sheet.typeCards().at(kind)->parentWidget();
        // Cards of one row share a parent, so a change of parent starts a new count. Cards laid
        // out in another order than `allCases` would return to an earlier parent and break the 3,
        // 3, 3, 1 pattern.
        if (rows.empty() || rows.back() != rowView) {
            rows.push_back(rowView);
            counts.push_back(0);
        }
        ++counts.back();
    }
    EXPECT_EQ(counts, (std::vector<int>{3, 3, 3, 1}));

    // Choosing a kind marks its card and keeps the panel in place.
    QWidget* panel = sheet.currentPanel();
    QTest::mouseClick(sheet.typeCards().at(ChartKind::doughnut), Qt::LeftButton);
    EXPECT_EQ(sheet.spec().chartType, ChartKind::doughnut);
    // The same pointer shows that the panel was not replaced by the click; the cards have to
    // change their look in place.
    EXPECT_EQ(sheet.currentPanel(), panel);
    EXPECT_TRUE(sheet.typeCards().at(ChartKind::doughnut)->isSelectedCard());
    EXPECT_FALSE(sheet.typeCards().at(ChartKind::bar)->isSelectedCard());
    // The data panel built afterwards is the pie form.
    sheet.showPanel(1);
    EXPECT_EQ(sheet.valueFields().at(QStringLiteral("0,0"))->width(), 180);
    settle();
}
