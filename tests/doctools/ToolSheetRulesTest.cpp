/*
 * Checks what the tools' option sheets show, accept and refuse, and how their values become engine
 * arguments. Most tests play a scripted user: a router gets a file pick and a sheet answer, then
 * the test reads back the sheets, sheet errors, general errors and report that the user recorded.
 * An empty sheet answer runs nothing and leaves the recorded request, which a test can inspect or
 * use to build a real sheet. The last test calls the conversion functions directly, without a
 * router or a file.
 */
#include "ScriptedToolUser.h"

#include "doctools_ui/ConversionToolFlows.h"
#include "doctools_ui/PageToolFlows.h"
#include "doctools_ui/ToolOptionsSheet.h"
#include "doctools_ui/ToolPasswordRules.h"
#include "design/DSButton.h"
#include "design/DSLabel.h"
#include "design/DSSegmentedView.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QWidget>

namespace davu::test {
namespace {

// Each test gets a fresh folder and a four-page PDF, so page 4 is the last valid page and "9" or
// "2-9" is out of range in the cases below.
struct SheetRulesFixture : ::testing::Test {
    QTemporaryDir tmp;
    QWidget page;
    QString doc; // 4 pages

    void SetUp() override
    {
        doc = QDir(tmp.path()).filePath("Doc.pdf");
        QFile file(doc);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(labelledPdf(4));
    }
};

// What a sheet refuses, in its own error label, before anything runs.
TEST_F(SheetRulesFixture, SheetsRefuseValuesThatCannotRun)
{
    struct Case {
        const char* tool;
        ToolOptionValues values;
        const char* refusal; // none: accepted and run
    };
    // Neighbouring cases mark the limits of a rule. For split, " 3" is refused but "+3" runs, and
    // a number too large to hold is refused like 0. An empty range means every page to
    // extractPages but is an error to deletePages and to split by ranges. For protect, "abc"
    // against "xyz" gets the length message, so length is judged before the match, and "abcd "
    // differs from "abcd" because spaces count. In mode 0, split ignores bad text in the fields of
    // the other modes.
    const Case cases[] = {
        {"deletePages", sheetValues({{"range", QStringLiteral("")}}), "Enter the pages to process."},
        {"deletePages", sheetValues({{"range", QStringLiteral(" \t ")}}), "Enter the pages to process."},
        {"deletePages", ToolOptionValues(), "Enter the pages to process."},
        {"deletePages", sheetValues({{"range", QStringLiteral("9")}}), "Invalid page range."},
        {"deletePages", sheetValues({{"range", QStringLiteral("2")}}), nullptr},
        {"extractPages", sheetValues({{"range", QStringLiteral("abc")}}), "Invalid page range."},
        {"extractPages", sheetValues({{"range", QStringLiteral("5, 1-2")}}), "Invalid page range."},
        {"extractPages", sheetValues({{"range", QStringLiteral(" ")}}), nullptr},
        {"split", sheetValues({{"mode", 1}, {"chunk", QStringLiteral(" 3")}}), "N must be at least 1."},
        {"split", sheetValues({{"mode", 1}, {"chunk", QStringLiteral("0")}}), "N must be at least 1."},
        {"split", sheetValues({{"mode", 1}, {"chunk", QStringLiteral("-2")}}), "N must be at least 1."},
        {"split", sheetValues({{"mode", 1}, {"chunk", QStringLiteral("99999999999999999999")}}), "N must be at least 1."},
        {"split", sheetValues({{"mode", 1}, {"chunk", QStringLiteral("+3")}}), nullptr},
        {"split", sheetValues({{"mode", 2}, {"ranges", QStringLiteral("1-2,,4")}}), "Invalid page range."},
        {"split", sheetValues({{"mode", 2}, {"ranges", QStringLiteral("")}}), "Invalid page range."},
        {"split", sheetValues({{"mode", 0}, {"chunk", QStringLiteral("x")}, {"ranges", QStringLiteral("x")}}), nullptr},
        {"split", ToolOptionValues(), nullptr},
        {"crop", ToolOptionValues(), "Every margin is 0 %, so nothing would be cropped."},
        {"crop", sheetValues({{"cropTop", 0.0}, {"cropBottom", 0.0}, {"cropLeft", 0.004}, {"cropRight", 0.0}}),
         "Every margin is 0 %, so nothing would be cropped."},
        {"crop", sheetValues({{"cropTop", 0.0}, {"cropLeft", 0.1}}), nullptr},
        {"rotatePages", sheetValues({{"angle", 0}, {"range", QStringLiteral("0")}}), "Invalid page range."},
        {"pdfToImage", sheetValues({{"range", QStringLiteral("2-9")}}), "Invalid page range."},
        {"protect", sheetValues({{"password", QStringLiteral("abc")}, {"confirm", QStringLiteral("abc")}}),
         "The password needs at least 4 characters."},
        {"protect", sheetValues({{"password", QStringLiteral("abc")}, {"confirm", QStringLiteral("xyz")}}),
         "The password needs at least 4 characters."},
        {"protect", sheetValues({{"password", QStringLiteral("abcd")}}), "The passwords don't match."},
        {"protect", sheetValues({{"password", QStringLiteral("abcd")}, {"confirm", QStringLiteral("abcd ")}}),
         "The passwords don't match."},
        {"protect", sheetValues({{"password", QStringLiteral("\U0001F512\U0001F511ab")},
                                 {"confirm", QStringLiteral("\U0001F512\U0001F511ab")}}),
         nullptr},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tool) + " #" + std::to_string(index));
        ToolsRouter router(&page);
        // A folder of its own for each case lets the check below that a refused run made no folder
        // hold whatever earlier cases wrote. The trace number is taken before the increment, so
        // case #0 uses "out1".
        router.outputFolder = QDir(tmp.path()).filePath(QStringLiteral("out%1").arg(++index));
        ScriptedToolUser user;
        user.attach(router);
        user.picks.push_back({doc});
        user.sheets.push_back(c.values);
        user.use(router, QString::fromLatin1(c.tool));
        // A refusal belongs in the sheet's own label, so the general error list stays empty
        // whether the case is refused or runs.
        EXPECT_TRUE(user.errors.isEmpty()) << user.errors.join(' ').toStdString();
        if (c.refusal) {
            EXPECT_EQ(user.sheetErrors, QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_FALSE(user.report);
            EXPECT_FALSE(QDir(router.outputFolder).exists());
        } else {
            EXPECT_TRUE(user.sheetErrors.isEmpty());
            EXPECT_TRUE(user.report);
        }
    }
}

// The page-range sheet says what an empty field does, and does it: extract
// takes every page, delete asks for the pages (it has no "all pages") and
// refuses an empty field in words that match. The hint shows whole at the
// sheet's width.
TEST_F(SheetRulesFixture, ThePageRangeHintSaysWhatAnEmptyFieldDoes)
{
    struct Case {
        const char* tool;
        const char* hint;
        const char* refusal; // none: the empty field runs
    };
    const Case cases[] = {
        {"deletePages", "4 pages \u00B7 enter the pages to delete", "Enter the pages to process."},
        {"extractPages", "4 pages \u00B7 leave empty for all pages", nullptr},
    };
    // The page needs a real size and has to be shown, because the hint is measured against the
    // width the sheet gives it.
    page.resize(700, 500);
    page.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        ToolsRouter router(&page);
        router.outputFolder = QDir(tmp.path()).filePath(QString::fromLatin1(c.tool));
        ScriptedToolUser user;
        user.attach(router);
        user.picks.push_back({doc});
        user.sheets.push_back(std::nullopt); // the flow's sheet, shown below as the user sees it
        user.use(router, QString::fromLatin1(c.tool));
        ASSERT_EQ(user.shownSheets.size(), 1);
        const ToolTask* task = nullptr;
        for (const ToolTask& t : ToolTask::all())
            if (t.id == QLatin1String(c.tool))
                task = &t;
        ASSERT_NE(task, nullptr);
        // The guarded pointer turns null when the sheet is destroyed, which is how the code below
        // tells an open sheet from a closed one.
        QPointer<ToolOptionsSheetController> sheet = presentToolOptionsSheet(&page, *task, user.shownSheets.front());
        ASSERT_TRUE(sheet);
        // Layout work that Qt has queued must run before the label's width means anything.
        QCoreApplication::processEvents();

        DSLabel* hint = nullptr;
        // The label is found by how its text begins, so a wrong ending shows up in the comparison
        // below as a readable difference and not as a missing label.
        for (QLabel* label : sheet->rowView(0)->findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("4 pages")))
                hint = dynamic_cast<DSLabel*>(label);
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->text().toStdString(), c.hint);
        // The whole text on one line must fit inside the label's contents, or the user would see
        // it cut short.
        EXPECT_LE(QFontMetrics(hint->font()).horizontalAdvance(hint->text()), hint->contentsRect().width());

        sheet->actionButton()->click(); // the field left empty
        if (c.refusal) {
            QCoreApplication::processEvents();
            ASSERT_TRUE(sheet);
            EXPECT_FALSE(sheet->errorLabel()->isHidden());
            EXPECT_EQ(sheet->errorLabel()->text(), QString::fromUtf8(c.refusal));
            EXPECT_FALSE(router.isRunning());
            EXPECT_FALSE(user.report);
            sheet->cancelButton()->click();
        } else {
            // The click starts a real run that ends later, so the wait covers both the report and
            // the router becoming idle before the output is opened.
            test::waitFor([&] { return user.report.has_value() && !router.isRunning(); });
            ASSERT_EQ(user.outputs.size(), 1);
            EXPECT_EQ(PdfDocument::openFile(user.outputs.front()).value().pageCount(), 4);
        }
        // Cancelling or running both end with the sheet destroyed. Waiting for it here keeps one
        // case's sheet from lingering on the page that the next case uses.
        test::waitFor([&] { return !sheet; });
    }
}

// The split sheet shows only the fields of the chosen mode; a hidden field
// still gives its value, which that mode ignores.
TEST_F(SheetRulesFixture, TheSplitSheetShowsOnlyTheFieldsOfItsMode)
{
    ToolsRouter router(&page);
    ScriptedToolUser user;
    user.attach(router);
    user.picks.push_back({doc});
    user.sheets.push_back(std::nullopt);
    user.use(router, QStringLiteral("split"));
    ASSERT_EQ(user.shownSheets.size(), 1);
    const ToolOptionsRequest& request = user.shownSheets.front();
    // The sheet is built straight from the recorded rows and is never presented, so it lives on
    // the stack and no run follows. The request is a reference into the user's list, which must
    // not change while the sheet is being checked.
    ToolOptionsSheetController sheet(QStringLiteral("Split PDF"), std::nullopt, std::nullopt, request.rows,
                                     request.actionTitle, request.validate, {});
    sheet.view();
    auto* mode = dynamic_cast<DSSegmentedView*>(sheet.rowControl(0));
    ASSERT_NE(mode, nullptr);
    struct Case {
        int mode;
        std::vector<bool> shown; // mode, chunk, ranges, ranges' explanation
    };
    // The order matters. Starting at 1 makes the first selection a change from the initial mode 0,
    // and ending at 0 leaves the chunk field hidden for the check after the loop.
    const Case cases[] = {{1, {true, true, false, false}}, {2, {true, false, true, true}}, {0, {true, false, false, false}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        mode->select(c.mode);
        ASSERT_EQ(request.rows.size(), c.shown.size());
        // isHidden() tells whether the row itself was hidden. isVisible() would also need every
        // parent to be on screen, and this sheet is not shown.
        for (std::size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(!sheet.rowView(int(i))->isHidden(), c.shown[i]) << i;
    }
    // Mode 0 is selected by now, so this value comes from a hidden field that still holds its
    // initial "2".
    EXPECT_EQ(sheet.collect().strings.value(QStringLiteral("chunk")), QStringLiteral("2"));
}

// The rows each sheet opens with: kinds, ids and initial values.
TEST_F(SheetRulesFixture, SheetsOpenWithTheirRowsAndDefaults)
{
    using K = ToolOptionRow::Kind;
    // An empty label means the text is not checked, as for split's info row. The selected index is
    // compared for segmented rows only, so its default of 0 says nothing about the other kinds.
    struct RowExpectation {
        K kind;
        const char* id;
        int selected = 0;
        QString label = {}; // a slider's formatted value, a text field's text, an info line
    };
    struct Case {
        const char* tool;
        std::vector<RowExpectation> rows;
        const char* action;
    };
    const Case cases[] = {
        {"split",
         {{K::segmented, "mode", 0}, {K::textField, "chunk", 0, "2"}, {K::pageRange, "ranges"}, {K::info, ""}},
         "Split PDF"},
        {"extractPages", {{K::pageRange, "range"}}, "Extract pages"},
        {"deletePages", {{K::pageRange, "range"}}, "Delete pages"},
        {"rotatePages", {{K::segmented, "angle", 0}, {K::pageRange, "range"}}, "Rotate pages"},
        {"nUp", {{K::segmented, "layout", 1}, {K::segmented, "paper", 0}}, "Combine pages"},
        {"combineSinglePage", {{K::info, "", 0, "All pages are stitched vertically into one long page."}}, "Combine"},
        {"pdfToWord", {{K::info, ""}}, "Convert"},
        {"pdfToImage", {{K::segmented, "format", 0}, {K::slider, "scale", 0, "144 dpi"}, {K::pageRange, "range"}},
         "Convert"},
        {"grayscale",
         {{K::info, "", 0, "Pages are converted to images \u2014 text will no longer be selectable."}},
         "Convert to greyscale"},
        {"invertColors", {{K::info, ""}}, "Invert colors"},
        {"protect", {{K::secureField, "password"}, {K::secureField, "confirm"}, {K::info, ""}}, "Protect PDF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        ToolsRouter router(&page);
        ScriptedToolUser user;
        user.attach(router);
        user.picks.push_back({doc});
        user.sheets.push_back(std::nullopt); // cancelled: nothing runs
        user.use(router, QString::fromLatin1(c.tool));
        ASSERT_EQ(user.shownSheets.size(), 1);
        EXPECT_FALSE(user.report);
        const ToolOptionsRequest& sheet = user.shownSheets.front();
        EXPECT_EQ(sheet.actionTitle, QString::fromUtf8(c.action));
        ASSERT_EQ(sheet.rows.size(), c.rows.size());
        for (std::size_t k = 0; k < c.rows.size(); ++k) {
            const ToolOptionRow& row = sheet.rows[k];
            const RowExpectation& want = c.rows[k];
            EXPECT_EQ(row.kind, want.kind) << k;
            EXPECT_EQ(row.id, QString::fromLatin1(want.id)) << k;
            if (row.kind == K::segmented) {
                EXPECT_EQ(row.selected, want.selected) << k;
            }
            if (row.kind == K::pageRange) {
                EXPECT_EQ(row.pageCount, 4);
            }
            if (want.label.isEmpty())
                continue;
            // A slider holds a number, so its label is checked by passing the initial value
            // through the row's own formatter.
            if (row.kind == K::slider)
                EXPECT_EQ(row.format(row.value), want.label);
            else
                EXPECT_EQ(row.text, want.label);
        }
    }
}

// The image sheet counts the chosen files that read as images, in words
// that agree with the count.
TEST_F(SheetRulesFixture, TheImageSheetCountsTheImagesThatRead)
{
    const QDir dir(tmp.path());
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QString first = dir.filePath("a.png");
    const QString second = dir.filePath("b.png");
    ASSERT_TRUE(image.save(first));
    ASSERT_TRUE(image.save(second));
    // The second case picks two files but expects the singular, which shows that the count is of
    // readable images and not of picked files.
    const struct {
        QStringList picked;
        const char* info;
    } cases[] = {
        {{first}, "1 image selected."},
        {{first, doc}, "1 image selected."}, // the PDF is not an image
        {{first, second}, "2 images selected."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        ToolsRouter router(&page);
        ScriptedToolUser user;
        user.attach(router);
        user.picks.push_back(c.picked);
        user.sheets.push_back(std::nullopt);
        user.use(router, QStringLiteral("imageToPdf"));
        ASSERT_EQ(user.shownSheets.size(), 1);
        const std::vector<ToolOptionRow>& rows = user.shownSheets.front().rows;
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[1].kind, ToolOptionRow::Kind::info);
        EXPECT_EQ(rows[1].text, QString::fromLatin1(c.info));
    }
}

// These functions must give a usable argument even for values that a sheet would refuse or that
// are absent altogether.
TEST(ToolOptionValuesTest, SheetValuesBecomeEngineArgumentsWithTheirFallbacks)
{
    struct SplitCase {
        ToolOptionValues values;
        int kind; // SplitMode's variant index: chunks, ranges, everyPage
        int chunk = 0;
        QList<QList<int>> groups = {};
    };
    // A missing or unknown mode, such as 7, falls back to every page, and an absent or unreadable
    // chunk to 2. Ranges turn into zero-based pages in the order typed: "4, 1-2" gives {3} and
    // then {0, 1}. Unreadable ranges keep the ranges kind with no groups and do not fall back to
    // every page.
    const SplitCase splits[] = {
        {ToolOptionValues(), 2},
        {sheetValues({{"mode", 0}}), 2},
        {sheetValues({{"mode", 7}}), 2},
        {sheetValues({{"mode", 1}, {"chunk", QStringLiteral("3")}}), 0, 3},
        {sheetValues({{"mode", 1}, {"chunk", QStringLiteral("x")}}), 0, 2},
        {sheetValues({{"mode", 1}}), 0, 2},
        {sheetValues({{"mode", 2}, {"ranges", QStringLiteral("4, 1-2")}}), 1, 0, {{3}, {0, 1}}},
        {sheetValues({{"mode", 2}, {"ranges", QStringLiteral("bad")}}), 1, 0, {}},
    };
    for (const SplitCase& c : splits) {
        const SplitMode mode = splitModeFromValues(c.values, 4);
        EXPECT_EQ(int(mode.value.index()), c.kind);
        // get_if gives null for the kinds not held, so the index check above is what catches a
        // wrong kind; these blocks compare only the matching contents.
        if (const auto* chunks = std::get_if<SplitMode::chunks>(&mode.value)) {
            EXPECT_EQ(chunks->pagesPerFile, c.chunk);
        }
        if (const auto* ranges = std::get_if<SplitMode::ranges>(&mode.value)) {
            EXPECT_EQ(ranges->groups, c.groups);
        }
    }

    // An index outside 0 to 2, on either side, gives 90 degrees, the same as index 0.
    const std::pair<qint64, int> angles[] = {{0, 90}, {1, 180}, {2, 270}, {3, 90}, {-1, 90}};
    for (const auto& [index, degrees] : angles)
        EXPECT_EQ(rotationDegreesFromIndex(index), degrees) << index;

    // Absent and out of range differ here: no index gives layout 0, while 3 or -4 gives layout 1.
    const std::pair<std::optional<qint64>, int> layouts[] = {
        {std::nullopt, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 1}, {-4, 1}};
    for (const auto& [index, layout] : layouts)
        EXPECT_EQ(nUpLayoutFromIndex(index), layout);

    // The label is 72 times the scale, fractions included: 1.5 gives 108.
    const std::pair<double, const char*> dpis[] = {{1, "72 dpi"}, {2, "144 dpi"}, {3, "216 dpi"}, {1.5, "108 dpi"}};
    for (const auto& [scale, label] : dpis)
        EXPECT_EQ(dpiLabel(scale), QString::fromLatin1(label));

    // Lengths as the user sees them: a letter with a combining accent is one.
    const std::pair<QString, int> lengths[] = {{QString(), 0},
                                               {QStringLiteral("abcd"), 4},
                                               {QStringLiteral("e\u0301t\u00e9"), 3},
                                               {QStringLiteral("\U0001F512"), 1}};
    // The count is not of UTF-16 units: the accented word has four units but counts as 3, and the
    // single emoji has two but counts as 1.
    for (const auto& [text, length] : lengths)
        EXPECT_EQ(userPerceivedLength(text), length) << text.toStdString();
}

} // namespace
} // namespace davu::test
