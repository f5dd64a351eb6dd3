/*
 * Tests the options sheet from its row descriptions to the values it hands over. Most tests build
 * a sheet with makeOptionsSheet, whose callbacks record validations and submitted values in a
 * SheetRun, then read or operate the row controls and call collect or press the buttons.
 * Submitting validates first: a refusal keeps the sheet open with a message, while acceptance
 * closes it and delivers the values afterwards from the event loop, so tests must wait for them.
 * The last tests go through presentToolOptionsSheet, where the sheet deletes itself after ending
 * and is watched through a QPointer.
 */
#include "doctools_ui/ToolOptionsSheet.h"

#include "design/ClosureSlider.h"
#include "design/DSInputField.h"
#include "design/DSSegmentedView.h"
#include "design/DSToggleRow.h"
#include "design/DSValuePill.h"
#include "doctools_ui/ToolPositionGrid.h"
#include "doctools_ui/ToolSwatchRow.h"
#include "doctools_ui/ToolOptionLabels.h"
#include "inspector/InspectorGlyphTile.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

namespace davu::test {
namespace {

using Kind = ToolOptionRow::Kind;

// Written by the sheet's callbacks through a reference, so it must outlive the sheet. The tests
// declare it first, which makes it the last to be destroyed.
struct SheetRun {
    int validations = 0;
    // Stays empty until the submit callback runs, which separates "not submitted" from "submitted
    // with no values".
    std::optional<ToolOptionValues> submitted;
};

// Wraps the optional validator so that each validation is counted, even when no validator is
// given; in that case std::nullopt, meaning no objection, is returned. Row indexes used later with
// rowControl and rowView follow the order of rows passed here.
std::unique_ptr<ToolOptionsSheetController> makeOptionsSheet(std::vector<ToolOptionRow> rows, SheetRun& run,
                                                             ToolOptionsSheetController::Validate validate = {})
{
    auto sheet = std::make_unique<ToolOptionsSheetController>(
        QStringLiteral("Options"), std::nullopt, std::nullopt, std::move(rows), QStringLiteral("Go"),
        [&run, validate](const ToolOptionValues& values) -> std::optional<QString> {
            ++run.validations;
            return validate ? validate(values) : std::nullopt;
        },
        [&run](const ToolOptionValues& values) { run.submitted = values; });
    sheet->view(); // builds body and footer
    return sheet;
}

// The design labels under a view, in tree order (they carry no meta-object of their own).
std::vector<DSLabel*> sheetLabels(QWidget* root)
{
    std::vector<DSLabel*> labels;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (auto* label = dynamic_cast<DSLabel*>(w))
            labels.push_back(label);
    return labels;
}

// Sends the key to the focused widget if that widget lies in the sheet's window, otherwise to the
// window itself. Without the window check, focus left in another window would receive the key.
// Events are processed after activation so that focus can settle before it is read, and the final
// wait lets pressed buttons come up again.
void pressKeyOnSheet(DSSheetController& sheet, Qt::Key key)
{
    QWidget* panel = sheet.view()->window();
    panel->activateWindow();
    QApplication::processEvents();
    QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == panel
                          ? QApplication::focusWidget()
                          : panel;
    QTest::keyClick(target, key);
    test::waitForButtonsUp(panel);
}

TEST(ToolOptionsSheetTest, EveryRowKindCollectsItsValueUnderItsIdAndOutOfRangeChoicesAreClamped)
{
    const QList<QColor> five{Qt::red, Qt::green, Qt::blue, Qt::black, Qt::gray};
    // The check is a function because each kind of row stores its value in a different map of
    // ToolOptionValues.
    struct Case {
        const char* name;
        ToolOptionRow row;
        std::function<void(const ToolOptionValues&)> expect;
    };
    // Out-of-range choices move to the nearest valid index: 7 among three segments becomes 2, -4
    // becomes 0, and 8 in the six-position grid becomes 5. With no segments at all the result is
    // still 0. Fallbacks such as -9 or "missing" lie outside the expected results, so an absent
    // key cannot pass for a collected one.
    const Case cases[] = {
        {"segmented beyond its options", ToolOptionRow::segmented("s", "S", {"a", "b", "c"}, 7),
         [](const ToolOptionValues& v) { EXPECT_EQ(v.ints.value("s", -9), 2); }},
        {"segmented below its options", ToolOptionRow::segmented("s", "S", {"a", "b"}, -4),
         [](const ToolOptionValues& v) { EXPECT_EQ(v.ints.value("s", -9), 0); }},
        {"segmented without options", ToolOptionRow::segmented("s", "S", {}, 3),
         [](const ToolOptionValues& v) { EXPECT_EQ(v.ints.value("s", -9), 0); }},
        {"text field", ToolOptionRow::textField("t", "T", "place", "  typed "),
         [](const ToolOptionValues& v) { EXPECT_EQ(v.strings.value("t"), "  typed "); }},
        {"secure field starts empty", ToolOptionRow::secureField("p", "P", "Password"),
         [](const ToolOptionValues& v) { EXPECT_EQ(v.strings.value("p", "missing"), ""); }},
        {"slider", ToolOptionRow::slider("z", "Z", 24, 96, 48, &ToolOptionLabels::formatPoints),
         [](const ToolOptionValues& v) { EXPECT_DOUBLE_EQ(v.doubles.value("z"), 48); }},
        {"toggle on", ToolOptionRow::toggle("b", "B", true),
         [](const ToolOptionValues& v) { EXPECT_EQ(v.bools.value("b", false), true); }},
        {"swatches beyond their colours", ToolOptionRow::colorSwatches("c", "C", five, 9),
         [](const ToolOptionValues& v) {
             // A swatch row stores both the index and the colour itself under the same id; the two
             // must agree after clamping 9 to 4.
             EXPECT_EQ(v.ints.value("c"), 4);
             EXPECT_EQ(v.colorValues.value("c"), QColor(Qt::gray));
         }},
        {"swatches below their colours", ToolOptionRow::colorSwatches("c", "C", five, -2),
         [](const ToolOptionValues& v) {
             EXPECT_EQ(v.ints.value("c"), 0);
             EXPECT_EQ(v.colorValues.value("c"), QColor(Qt::red));
         }},
        {"grid beyond its positions", ToolOptionRow::positionGrid("g", "G", 8),
         [](const ToolOptionValues& v) { EXPECT_EQ(v.ints.value("g"), 5); }},
        {"grid below its positions", ToolOptionRow::positionGrid("g", "G", -1),
         [](const ToolOptionValues& v) { EXPECT_EQ(v.ints.value("g"), 0); }},
        {"page range collects an empty text", ToolOptionRow::pageRange("r", "R", 12),
         [](const ToolOptionValues& v) { EXPECT_EQ(v.strings.value("r", "missing"), ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetRun run;
        // The row under test sits beside an info row and a file list, so the key count below also
        // covers rows without an id.
        auto sheet = makeOptionsSheet({c.row, ToolOptionRow::info("note"), ToolOptionRow::fileList("Files", {"/a.pdf"})}, run);
        const ToolOptionValues values = sheet->collect();
        c.expect(values);
        // Only the row with an id adds a key: info and file-list rows collect nothing.
        const qsizetype keys = values.strings.size() + values.ints.size() + values.doubles.size() + values.bools.size();
        // The colour map is left out of the sum, because a swatch row fills it in addition to its
        // index and would otherwise count twice.
        EXPECT_EQ(keys, 1);
    }
}

// The id "text" is used twice, at rows 1 and 7. Row 1 is edited and row 7 is not, yet the result
// is "later": position in the list decides, not which field was changed last.
TEST(ToolOptionsSheetTest, EditedControlsAreWhatIsCollectedAndALaterRowWithTheSameIdWins)
{
    SheetRun run;
    auto sheet = makeOptionsSheet({ToolOptionRow::segmented("fmt", "F", {"1", "1 / 3", "Page 1"}, 0),
                                   ToolOptionRow::textField("text", "T", "", "old"),
                                   ToolOptionRow::secureField("pw", "P", ""),
                                   ToolOptionRow::slider("size", "S", 8, 24, 12, &ToolOptionLabels::formatPoints),
                                   ToolOptionRow::toggle("tiled", "Tiled", true),
                                   ToolOptionRow::colorSwatches("color", "C", {Qt::gray, Qt::red}, 0),
                                   ToolOptionRow::positionGrid("position", "Pos", 4),
                                   ToolOptionRow::textField("text", "T again", "", "later")},
                                  run);
    // The casts are unchecked, so each index must match the kind of row at that place in the list
    // above.
    static_cast<DSSegmentedView*>(sheet->rowControl(0))->select(2);
    static_cast<DSInputField*>(sheet->rowControl(1))->setText("edited");
    auto* secure = static_cast<DSInputField*>(sheet->rowControl(2));
    // Typed through the inner editor, as a user would, instead of being set on the field.
    QTest::keyClicks(secure->editor(), "s3cret");
    secure->revealButton()->click(); // the revealed text is the same text
    auto* size = static_cast<ClosureSlider*>(sheet->rowControl(3));
    // Three quarters of the way from 8 to 24 is 8 + 16 × 3/4 = 20. The slider's own scale is
    // separate from the option's range, and collect converts between them.
    size->setValue(size->maximum() * 3 / 4); // dragged to 20 of 8 … 24
    // Reports a tap on a toggle that starts on, so the collected value must be false; the fallback
    // of true below would reveal a missing key.
    static_cast<DSToggleRow*>(sheet->rowControl(4))->tapped();
    static_cast<ToolSwatchRow*>(sheet->rowControl(5))->select(1);
    static_cast<ToolPositionGrid*>(sheet->rowControl(6))->tiles()[1]->click();

    const ToolOptionValues v = sheet->collect();
    EXPECT_EQ(v.ints.value("fmt"), 2);
    EXPECT_EQ(v.strings.value("text"), "later");
    EXPECT_EQ(v.strings.value("pw"), "s3cret");
    EXPECT_DOUBLE_EQ(v.doubles.value("size"), 20);
    EXPECT_FALSE(v.bools.value("tiled", true));
    EXPECT_EQ(v.ints.value("color"), 1);
    EXPECT_EQ(v.colorValues.value("color"), QColor(Qt::red));
    EXPECT_EQ(v.ints.value("position"), 1);
}

// The initial text is only blanks, which the validator trims to nothing and refuses. The same
// sheet is then corrected and submitted by keyboard, showing that a refusal leaves it usable.
TEST(ToolOptionsSheetTest, ARefusedSubmitShowsTheMessageAndKeepsTheSheetUntilTheInputIsCorrected)
{
    SheetRun run;
    auto sheet = makeOptionsSheet({ToolOptionRow::textField("text", "Text", "", "   ")}, run,
                                  [](const ToolOptionValues& v) -> std::optional<QString> {
                                      if (v.strings.value("text").trimmed().isEmpty())
                                          return QStringLiteral("Enter the watermark text.");
                                      return std::nullopt;
                                  });
    sheet->present(nullptr);
    QApplication::processEvents();
    // The error label exists from the start and is merely hidden, so its visibility can be
    // compared before and after the refusal.
    EXPECT_TRUE(sheet->errorLabel()->isHidden());
    sheet->actionButton()->click();
    EXPECT_EQ(run.validations, 1);
    // An empty response means the sheet has not ended, even though its action button was pressed.
    EXPECT_FALSE(sheet->finishedResponse());
    EXPECT_FALSE(sheet->errorLabel()->isHidden());
    EXPECT_EQ(sheet->errorLabel()->text(), "Enter the watermark text.");
    EXPECT_EQ(sheet->errorLabel()->resolvedTextColor(), QColor::fromRgbF(0.898f, 0.282f, 0.302f));
    // The message sits below the last row.
    EXPECT_GT(sheet->errorLabel()->mapTo(sheet->view(), QPoint()).y(),
              sheet->rowView(0)->mapTo(sheet->view(), QPoint()).y());

    static_cast<DSInputField*>(sheet->rowControl(0))->setText(" DRAFT ");
    pressKeyOnSheet(*sheet, Qt::Key_Return);
    EXPECT_EQ(run.validations, 2);
    // The response is already set when the key press returns, whereas the submitted values come
    // later and are waited for.
    EXPECT_EQ(sheet->finishedResponse(), DSSheetController::responseOK);
    test::waitFor([&] { return run.submitted.has_value(); });
    // Trimming happens inside the validator only, for its decision; the collected text is not
    // altered by it.
    EXPECT_EQ(run.submitted->strings.value("text"), " DRAFT "); // as typed, spaces kept
}

// Both ways out must end with the cancel response. The run and sheet are created inside the loop,
// so the zero validation count belongs to one way of cancelling at a time.
TEST(ToolOptionsSheetTest, CancellingByButtonOrEscNeverValidatesNorSubmits)
{
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Esc" : "Cancel");
        SheetRun run;
        auto sheet = makeOptionsSheet({ToolOptionRow::toggle("b", "B", false)}, run);
        sheet->present(nullptr);
        QApplication::processEvents();
        if (byKey)
            pressKeyOnSheet(*sheet, Qt::Key_Escape);
        else
            sheet->cancelButton()->click();
        test::waitFor([&] { return sheet->finishedResponse().has_value(); });
        EXPECT_EQ(sheet->finishedResponse(), DSSheetController::responseCancel);
        EXPECT_EQ(run.validations, 0);
        EXPECT_FALSE(run.submitted);
    }
}

TEST(ToolOptionsSheetTest, SubmitValuesArriveOnlyAfterTheSheetHasClosed)
{
    SheetRun run;
    // Three states are needed: empty if the callback has not run, otherwise whether the sheet had
    // a response at that moment.
    std::optional<bool> closedWhenSubmitted;
    // Declared before it is created so that the submit callback can capture the pointer by
    // reference and ask the sheet about itself. This sheet also passes a null validator, which
    // must not block submission.
    std::unique_ptr<ToolOptionsSheetController> sheet;
    sheet = std::make_unique<ToolOptionsSheetController>(
        "Options", std::nullopt, std::nullopt, std::vector<ToolOptionRow>{ToolOptionRow::toggle("b", "B", true)},
        "Go", nullptr, [&](const ToolOptionValues& v) {
            closedWhenSubmitted = sheet->finishedResponse().has_value();
            run.submitted = v;
        });
    sheet->present(nullptr);
    // Called directly instead of through the button. The check that follows must run before any
    // event processing, or the delayed delivery could already have happened.
    sheet->submit();
    EXPECT_FALSE(run.submitted); // not from inside the button's action
    test::waitFor([&] { return run.submitted.has_value(); });
    EXPECT_EQ(closedWhenSubmitted, true);
    EXPECT_TRUE(run.submitted->bools.value("b"));
}

// The formatter decides visibility: an empty text hides the pill, but only once the value changes.
// Before that, the pill is present with no text.
TEST(ToolOptionsSheetTest, SliderPillFollowsTheValueAndHidesWhileItsTextIsEmpty)
{
    SheetRun run;
    // A label that is empty below 1: the pill hides there and shows again above.
    auto sheet = makeOptionsSheet(
        {ToolOptionRow::slider("o", "Opacity", 0, 4, 0, [](double v) { return v < 1 ? QString() : ToolOptionLabels::formatPoints(v); })}, run);
    DSValuePill* pill = nullptr;
    // Searches the row by dynamic_cast, as the pill has no accessor here; with several pills the
    // last one found would be used.
    for (QWidget* w : sheet->rowView(0)->findChildren<QWidget*>())
        if (auto* found = dynamic_cast<DSValuePill*>(w))
            pill = found;
    ASSERT_NE(pill, nullptr);
    EXPECT_FALSE(pill->isHidden()); // the initial value shows, even empty
    auto* slider = static_cast<ClosureSlider*>(sheet->rowControl(0));
    // Continuous means that changes are reported during a drag, which the pill needs to follow the
    // handle before it is released.
    EXPECT_TRUE(slider->isContinuous());
    struct Step {
        double value;
        const char* text;
        bool hidden;
    };
    // The order matters: 0.5 hides a pill that was showing, and 2 must then bring it back.
    for (const Step& s : {Step{3, "3 pt", false}, Step{0.5, "", true}, Step{2, "2 pt", false}}) {
        // The slider works in 10000 steps over the range 0 to 4, so 3 becomes 7500, 0.5 becomes
        // 1250 and 2 becomes 5000.
        slider->setValue(int(s.value / 4 * 10000)); // what a drag does
        EXPECT_EQ(pill->text(), QString::fromUtf8(s.text)) << s.value;
        EXPECT_EQ(pill->isHidden(), s.hidden) << s.value;
    }
}

// Reads the texts that rows build around their controls. A page range of 12 shows its count in a
// hint, and a file list shows a heading followed by a number and a bare file name for each path,
// without the folder.
TEST(ToolOptionsSheetTest, PageRangeHintAndFileListLinesAndToggleCaption)
{
    SheetRun run;
    const QString longName = QStringLiteral("/tmp/a quarterly report with a very long name that cannot fit on one line.pdf");
    auto sheet = makeOptionsSheet({ToolOptionRow::pageRange("pages", "Pages", 12),
                                   ToolOptionRow::fileList("Processing order:", {"/x/one.pdf", "/x/two.pdf", longName}),
                                   ToolOptionRow::toggle("t", "Repeat across the page", true)},
                                  run);
    QStringList texts;
    for (DSLabel* label : sheetLabels(sheet->rowView(0)))
        texts << label->text();
    EXPECT_TRUE(texts.contains("12 pages · leave empty for all pages")) << texts.join('|').toStdString();
    EXPECT_EQ(static_cast<DSInputField*>(sheet->rowControl(0))->editor()->placeholderText(), "e.g. 1-3,5");

    QStringList lines;
    DSLabel* longLabel = nullptr;
    // Collects the label texts in tree order, so the comparison below also fixes the sequence:
    // heading first, then number and name in turn.
    for (DSLabel* label : sheetLabels(sheet->rowView(1))) {
        lines << label->text();
        if (label->text().startsWith("a quarterly"))
            longLabel = label;
    }
    EXPECT_EQ(lines, (QStringList{"Processing order:", "1", "one.pdf", "2", "two.pdf", "3", QFileInfo(longName).fileName()}));
    ASSERT_NE(longLabel, nullptr);
    // The label's text stays complete; shortening is a matter of drawing, and cutting in the
    // middle keeps both the start of the name and its extension in view.
    EXPECT_EQ(longLabel->lineBreak(), DSLabel::LineBreak::truncateMiddle);

    // The switch row is its own caption: no separate caption label above it.
    EXPECT_EQ(sheet->rowView(2), sheet->rowControl(2));
}

// Covers the whole life of a sheet made by presentToolOptionsSheet: title, width, visibility,
// submission and removal. The caller holds no ownership, so nothing here deletes the sheet.
TEST(ToolOptionsSheetTest, APresentedToolSheetCarriesTheToolsTitleAndGoesAwayOnceItHasEnded)
{
    QWidget page;
    page.resize(700, 500);
    page.show();
    const ToolTask& task = ToolTask::all().front();
    std::optional<ToolOptionValues> submitted;
    ToolOptionsRequest request;
    request.rows = {ToolOptionRow::toggle("keepLinks", "Keep links", false)};
    request.actionTitle = "Remove annotations";
    request.submit = [&](const ToolOptionValues& v) { submitted = v; };
    // A QPointer turns null when its object is deleted, which is how the test can see the sheet go
    // away without touching freed memory.
    QPointer<ToolOptionsSheetController> sheet = presentToolOptionsSheet(&page, task, request);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->sheetTitle(), task.title);
    EXPECT_EQ(sheet->sheetWidth(), 460);
    EXPECT_TRUE(sheet->view()->isVisible());
    sheet->actionButton()->click();
    // Waits for both events, since the values' arrival alone does not show that the sheet was
    // removed. It also keeps the captured local variable alive until the callback has used it.
    test::waitFor([&] { return submitted.has_value() && !sheet; });
    // The toggle starts off and is left alone; the fallback of true makes sure that false came
    // from the sheet.
    EXPECT_FALSE(submitted->bools.value("keepLinks", true));
}

// One tool from each of six categories is looked up by id. The subtitle is compared as the stored
// value and as the text of its label, so a value that is kept but not shown would fail.
TEST(ToolOptionsSheetTest, APresentedToolSheetIsSubtitledWithTheToolsPageAndTheToolsCategory)
{
    QWidget page;
    page.resize(700, 500);
    page.show();
    const struct {
        const char* id;
        const char* subtitle;
    } cases[] = {
        {"merge", "Tools \u00B7 Organize"},          {"pdfToWord", "Tools \u00B7 Convert"},
        {"watermark", "Tools \u00B7 Edit"},          {"fillForm", "Tools \u00B7 Sign & Fill"},
        {"protect", "Tools \u00B7 Security"},        {"compress", "Tools \u00B7 Optimize"},
    };
    for (const auto& c : cases) {
        const auto found = std::find_if(ToolTask::all().begin(), ToolTask::all().end(),
                                        [&](const ToolTask& t) { return t.id == QLatin1String(c.id); });
        // ASSERT is needed because the iterator is dereferenced below, and an unknown id would
        // leave it at the end.
        ASSERT_NE(found, ToolTask::all().end()) << c.id;
        ToolOptionsRequest request;
        request.rows = {ToolOptionRow::info("Note")};
        request.actionTitle = "Go";
        QPointer<ToolOptionsSheetController> sheet = presentToolOptionsSheet(&page, *found, request);
        ASSERT_TRUE(sheet) << c.id;
        EXPECT_EQ(sheet->subtitle(), std::optional<QString>(QString::fromUtf8(c.subtitle))) << c.id;
        EXPECT_EQ(sheet->subtitleLabel()->text(), QString::fromUtf8(c.subtitle)) << c.id;
        sheet->cancelButton()->click();
        // The sheets share one parent page, so each must be gone before the next is presented;
        // this also shows that cancelling removes a sheet just as submitting does.
        test::waitFor([&] { return !sheet; });
    }
}

} // namespace
} // namespace davu::test
