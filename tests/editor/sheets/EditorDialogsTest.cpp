// The text, note, link and message dialogs answered as a user would: the
// result each leaves for the editor, and the rules of the link sheet's fields.
#include "editor/sheets/DSMessageSheet.h"
#include "editor/sheets/LinkEditSheet.h"
#include "editor/sheets/LinkOpenSheet.h"
#include "editor/sheets/NoteEntrySheet.h"
#include "editor/sheets/TextEntrySheet.h"

#include "design/DSButton.h"
#include "design/DSInputField.h"
#include "design/DSTextArea.h"
#include "inspector/InspectorGlyphTile.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace davu;

namespace {

// Each test builds a sheet, shows it through Dismissal::watch where the ending matters, answers it
// with clicks, keys or direct calls, and then compares the dismissal response with the result the
// sheet itself holds. The two are separate channels: the response arrives through onDismiss, while
// the result is read from the sheet afterwards, so the sheet has to outlive its own dismissal.
// pressEscape stands in for the keyboard and needs a sheet already on screen, because it sends the
// key to whatever has focus in the sheet's window. Where only field rules are tested, the sheet is
// never presented.
void pressEscape(DSSheetController& sheet)
{
    QWidget* panel = sheet.view()->window();
    // Activation and the event loop come before the focus is read: until the window change is
    // delivered, focusWidget() may still be null or name a widget of another window.
    panel->activateWindow();
    QApplication::processEvents();
    // A real key press goes to the focused widget and travels up from there, so that is where
    // Escape is sent. With no focus, or focus in another window, the panel itself gets it.
    QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == panel
        ? QApplication::focusWidget()
        : panel;
    QTest::keyClick(target, Qt::Key_Escape);
    test::waitForButtonsUp(panel);
}

// Records how a sheet ended. An empty response means it is still open, which is how tests show
// that a press was refused. The callback captures this, so the object must not be copied or moved
// after watch: the sheet would go on writing to the first one.
struct Dismissal {
    std::optional<int> response;
    void watch(DSSheetController& sheet)
    {
        // Hooked up before present, so no ending can slip by unrecorded.
        sheet.onDismiss = [this](int r) { response = r; };
        sheet.present(nullptr);
        QApplication::processEvents();
    }
};

// Setup for a link sheet. The index counts from 0 while the page field counts from 1, so index 2
// of 4 pages shows as "3". Members not set here keep their defaults; a test that needs an existing
// link sets that itself.
LinkEditSheet::Setup pages(int count, int index = 0, bool isURL = false)
{
    LinkEditSheet::Setup s;
    s.pageCount = count;
    s.pageIndex = index;
    s.isURL = isURL;
    return s;
}

} // namespace

// Three endings, each in its own scope so that one sheet is gone before the next is shown.
TEST(EditorDialogsTest, TextSheetReturnsTheWholeTextOrDeleteOrCancel)
{
    {
        TextEntrySheet sheet(QStringLiteral("old"), true);
        Dismissal d;
        d.watch(sheet);
        // The old text comes up fully selected, so the first key typed would replace it.
        EXPECT_EQ(sheet.area()->textView()->textCursor().selectedText(), QStringLiteral("old"));
        // Outer spaces and the line break must come back untouched, unlike the link address, which
        // is trimmed.
        sheet.area()->textView()->setPlainText(QStringLiteral("  two\nlines "));
        QTest::mouseClick(sheet.doneButton(), Qt::LeftButton);
        EXPECT_EQ(d.response, DSSheetController::responseOK);
        EXPECT_EQ(sheet.result(), TextEntrySheet::Result(TextEntrySheet::Save{QStringLiteral("  two\nlines ")}));
    }
    {
        TextEntrySheet sheet(QStringLiteral("old"), true);
        Dismissal d;
        d.watch(sheet);
        QTest::mouseClick(sheet.deleteButton(), Qt::LeftButton);
        EXPECT_EQ(sheet.result(), TextEntrySheet::Result(TextEntrySheet::Delete{}));
    }
    {
        // With false as the second argument there is no delete button, and deleteButton() gives
        // null rather than a hidden button.
        TextEntrySheet sheet(QString(), false);
        Dismissal d;
        d.watch(sheet);
        EXPECT_EQ(sheet.deleteButton(), nullptr); // a new box has nothing to delete
        pressEscape(sheet);
        EXPECT_EQ(d.response, DSSheetController::responseCancel);
        EXPECT_EQ(sheet.result(), TextEntrySheet::Result(TextEntrySheet::Cancel{}));
    }
}

TEST(EditorDialogsTest, NoteSheetKeepsTheChosenIcon)
{
    NoteEntrySheet sheet(QStringLiteral("Check"), NoteIconType::help, true, QStringLiteral("Ann · now"));
    Dismissal d;
    d.watch(sheet);
    // An assertion rather than an expectation, because the lines below index the tiles by enum
    // value. The tile order therefore has to match NoteIconType.
    ASSERT_EQ(sheet.iconTiles().size(), 16u);
    EXPECT_TRUE(sheet.iconTiles()[size_t(NoteIconType::help)]->isSelectedTile());
    QTest::mouseClick(sheet.iconTiles()[size_t(NoteIconType::star)], Qt::LeftButton);
    // The choice is exclusive: picking star must also clear help, the icon the sheet opened with.
    EXPECT_FALSE(sheet.iconTiles()[size_t(NoteIconType::help)]->isSelectedTile());
    EXPECT_TRUE(sheet.iconTiles()[size_t(NoteIconType::star)]->isSelectedTile());
    QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.result(),
              NoteEntrySheet::Result(NoteEntrySheet::Save{QStringLiteral("Check"), NoteIconType::star}));
    EXPECT_EQ(sheet.subtitle(), QStringLiteral("Ann · now"));
}

TEST(EditorDialogsTest, LinkPageFieldIsReadAsAPageOfTheDocument)
{
    // Digits are picked out of the text ("p3" is 3) and the number is held to 1 to 10, so "0"
    // gives 1 and "25" gives 10. Text with no digits gives 1. So does the fourteen-digit number:
    // it is too large for an int and counts as unreadable instead of being held to the last page.
    const struct {
        QString text;
        int page;
    } cases[] = {
        {QStringLiteral("7"), 7},  {QStringLiteral("0"), 1},   {QStringLiteral("25"), 10},
        {QString(), 1},            {QStringLiteral("p3"), 3},  {QStringLiteral("abc"), 1},
        {QStringLiteral("99999999999999"), 1},
    };
    LinkEditSheet sheet(pages(10));
    sheet.view();
    for (const auto& c : cases) {
        sheet.pageField()->setText(c.text);
        EXPECT_EQ(sheet.currentPage(), c.page) << c.text.toStdString();
    }
    // The steppers stay inside the document.
    sheet.pageField()->setText(QStringLiteral("1"));
    sheet.stepPage(-1);
    EXPECT_EQ(sheet.pageField()->text(), QStringLiteral("1"));
    sheet.pageField()->setText(QStringLiteral("10"));
    sheet.stepPage(+1);
    EXPECT_EQ(sheet.pageField()->text(), QStringLiteral("10"));
    // After being stopped at both ends the stepper must still move: 10 becomes 9.
    sheet.stepPage(-1);
    EXPECT_EQ(sheet.pageField()->text(), QStringLiteral("9"));
}

TEST(EditorDialogsTest, LinkSheetStartsOnTheRightPageAndSubmits)
{
    // Start indexes past the end are held to the last page: index 9 of 4 pages would be page 10
    // and shows as "4". A valid index is shown one higher.
    const struct {
        const char* name;
        LinkEditSheet::Setup setup;
        QString field;
    } starts[] = {
        {"one page", pages(1, 5), QStringLiteral("1")},
        {"target beyond the end", pages(4, 9), QStringLiteral("4")},
        {"own page", pages(4, 2), QStringLiteral("3")},
    };
    for (const auto& s : starts) {
        LinkEditSheet sheet(s.setup);
        EXPECT_EQ(sheet.pageField()->text(), s.field) << s.name;
    }

    // Index 4 goes in and Page{4} comes out, although the field counts from 1. The conversion has
    // to be undone on submit.
    LinkEditSheet sheet(pages(12, 4));
    Dismissal d;
    d.watch(sheet);
    // A link that does not exist yet is added and cannot be removed; the next test sets existing
    // and gets a remove button.
    EXPECT_EQ(sheet.primaryButton()->label()->text(), QStringLiteral("Add"));
    EXPECT_EQ(sheet.removeButton(), nullptr);
    sheet.submit();
    EXPECT_EQ(sheet.result(), LinkEditSheet::Result(LinkEditSheet::Page{4}));
}

TEST(EditorDialogsTest, LinkSheetRefusesABlankAddressAndTrimsAGoodOne)
{
    LinkEditSheet::Setup setup = pages(3, 0, true);
    setup.existing = true;
    LinkEditSheet sheet(setup);
    Dismissal d;
    d.watch(sheet);
    ASSERT_NE(sheet.removeButton(), nullptr);
    // With the address as target, the page field is disabled; switching the kind below enables it.
    EXPECT_FALSE(sheet.pageField()->editor()->isEnabled());
    sheet.urlField()->setText(QStringLiteral("   "));
    QTest::mouseClick(sheet.primaryButton(), Qt::LeftButton);
    // Spaces alone count as blank after trimming. The sheet stays open, so no response has
    // arrived, and the field is marked instead.
    EXPECT_FALSE(d.response);
    EXPECT_TRUE(sheet.urlField()->showsError());
    // The address typed survives a look at the page target.
    sheet.urlField()->setText(QStringLiteral("  example.org/a "));
    sheet.setURLKind(false, true);
    EXPECT_TRUE(sheet.pageField()->editor()->isEnabled());
    // Switched back before submitting, since the result follows the target kind that is active at
    // that moment.
    sheet.setURLKind(true, true);
    QTest::mouseClick(sheet.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(d.response, DSSheetController::responseOK);
    // Trimming is the one change made to the address; no scheme is put in front of it.
    EXPECT_EQ(sheet.result(), LinkEditSheet::Result(LinkEditSheet::Url{QStringLiteral("example.org/a")}));
}

TEST(EditorDialogsTest, LinkOpenAndMessageSheetsEndAsTheirButtonsSay)
{
    {
        LinkOpenSheet sheet(QStringLiteral("https://example.org"));
        Dismissal d;
        d.watch(sheet);
        QTest::mouseClick(sheet.editButton(), Qt::LeftButton);
        EXPECT_EQ(sheet.result(), LinkOpenSheet::Result::edit);
    }
    {
        LinkOpenSheet sheet(QStringLiteral("Page 2"));
        Dismissal d;
        d.watch(sheet);
        pressEscape(sheet);
        EXPECT_EQ(d.response, DSSheetController::responseCancel);
        EXPECT_EQ(sheet.result(), LinkOpenSheet::Result::cancel);
    }
    {
        // This sheet has no cancel path: there is no close button and Escape leaves the response
        // empty, so OK is what ends it.
        DSMessageSheet sheet(QStringLiteral("Password Set"), QStringLiteral("Done."), QStringLiteral("password"));
        Dismissal d;
        d.watch(sheet);
        EXPECT_EQ(sheet.closeButton(), nullptr);
        pressEscape(sheet); // not closeable: Escape does not end it
        EXPECT_FALSE(d.response);
        QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
        EXPECT_EQ(d.response, DSSheetController::responseOK);
    }
}
