// The password dialogs: the strength meter's score, the confirmation rules
// of the set sheet, and the unlock sheet that keeps asking until accepted.
#include "editor/sheets/PasswordManageSheet.h"
#include "editor/sheets/PasswordSetSheet.h"
#include "editor/sheets/PasswordUnlockSheet.h"

#include "design/DSButton.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/VexaIconView.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace davu;

// Tests the scoring as plain functions first, then drives the three password sheets through their
// fields and buttons. The set sheet judges two fields against each other, and the unlock sheet
// leaves the verdict to a callback supplied by its caller. In both, a refused attempt leaves the
// response empty and the sheet open, and password() is read after an accepted one. The manage
// sheet has no fields and reports which button was pressed.
TEST(PasswordSheetsTest, StrengthScoreCountsLengthCaseNumbersAndOthers)
{
    // The rows fit one point each for reaching 8 and 12 characters, for mixed case, for a number
    // and for any other character. "abcDefg1!" is then 1+1+1+1 = 4. "abcdefGhijkl1!" would reach 5
    // and is held at 4, and "a" earns no point yet scores 1, since 0 is kept for empty text.
    const struct {
        QString text;
        int score;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("a"), 1},
        {QStringLiteral("abcdefgh"), 1},
        {QStringLiteral("abcdefghijkl"), 2},
        {QStringLiteral("ABCDEFGH1"), 2},
        {QStringLiteral("abcDefg1!"), 4},
        {QStringLiteral("abcdefGhijkl1!"), 4},
        {QStringLiteral("Abc١"), 2},          // an Arabic-Indic digit counts as a number
        {QStringLiteral("aaaa aaa"), 2},      // a space is neither letter nor number
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasswordSetSheet::strengthScore(c.text), c.score) << c.text.toStdString();
    // Characters as the user sees them: an emoji with a skin tone is one.
    EXPECT_EQ(PasswordSetSheet::characterCount(QString::fromUtf8("👍🏽a")), 2);
}

TEST(PasswordSheetsTest, SetSheetNeedsTheSamePasswordTwice)
{
    PasswordSetSheet sheet(false);
    std::optional<int> response;
    sheet.onDismiss = [&response](int r) { response = r; };
    sheet.present(nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(sheet.primaryButton()->isEnabled());
    // The empty meter shows a single space, not an empty string.
    EXPECT_EQ(sheet.strengthLabel()->text(), QStringLiteral(" "));

    // The error and the submit verdict are separate columns because a missing error does not mean
    // the sheet can be submitted. "ab" may still grow into "abc", so it is not marked, but it is
    // not enough either; "abd" can no longer match by typing on.
    const struct {
        const char* name;
        QString typed, confirm;
        bool error, canSubmit;
    } cases[] = {
        {"prefix so far", QStringLiteral("abc"), QStringLiteral("ab"), false, false},
        {"different letter", QStringLiteral("abc"), QStringLiteral("abd"), true, false},
        {"equal", QStringLiteral("abc"), QStringLiteral("abc"), false, true},
        {"composed and decomposed", QStringLiteral("caf\u00e9"), QStringLiteral("cafe\u0301"), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sheet.newField()->setText(c.typed);
        sheet.confirmField()->setText(c.confirm);
        // Called by hand because the text is set from code; the typed keys further down need no
        // such call.
        sheet.refresh();
        EXPECT_EQ(sheet.confirmField()->showsError(), c.error);
        EXPECT_EQ(sheet.canSubmit(), c.canSubmit);
        EXPECT_EQ(sheet.primaryButton()->isEnabled(), c.canSubmit);
        // isVisibleTo asks whether the mark is shown within the sheet's view, whatever the state
        // of the window around it.
        EXPECT_EQ(sheet.matchMark()->isVisibleTo(sheet.view()), c.canSubmit);
    }
    sheet.newField()->setText(QStringLiteral("x"));
    sheet.confirmField()->setText(QStringLiteral("y"));
    // Calling submit directly goes past the disabled button, so the sheet has to check the match
    // itself.
    sheet.submit();
    EXPECT_FALSE(response);
    // Typed as the user would: every keystroke refreshes the meter.
    for (DSInputField* field : {sheet.newField(), sheet.confirmField()}) {
        field->setText(QString());
        QTest::keyClicks(field->editor(), QStringLiteral("s3cret!"));
    }
    // Seven characters with a number and a symbol but no capital: too short for a length point,
    // this scores 2.
    EXPECT_EQ(sheet.strengthLabel()->text(), QStringLiteral("Fair · 7 characters"));
    QTest::mouseClick(sheet.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(response, DSSheetController::responseOK);
    EXPECT_EQ(sheet.password(), QStringLiteral("s3cret!"));
}

TEST(PasswordSheetsTest, UnlockSheetKeepsAskingUntilAccepted)
{
    int asked = 0;
    PasswordUnlockSheet sheet(QStringLiteral("Password"), QStringLiteral("Enter it."), std::nullopt,
                              QStringLiteral("Open"), [&asked](const QString& text) {
                                  // Counts every attempt that reaches the callback, which compares
                                  // exactly, so "right" is refused.
                                  ++asked;
                                  return text == QStringLiteral("Right");
                              });
    std::optional<int> response;
    sheet.onDismiss = [&response](int r) { response = r; };
    sheet.present(nullptr);
    QApplication::processEvents();
    EXPECT_EQ(sheet.closeButton(), nullptr);
    for (const QString& wrong : {QString(), QStringLiteral("right")}) {
        sheet.field()->setText(wrong);
        QTest::mouseClick(sheet.primaryButton(), Qt::LeftButton);
        EXPECT_FALSE(response);
        EXPECT_TRUE(sheet.errorRow()->isVisibleTo(sheet.view()));
        EXPECT_TRUE(sheet.field()->showsError());
    }
    // Clears the refused text first, or the new keys would be added to "right".
    sheet.field()->setText(QString());
    QTest::keyClicks(sheet.field()->editor(), QStringLiteral("Right"));
    EXPECT_FALSE(sheet.errorRow()->isVisibleTo(sheet.view())); // an edit hides the error
    QTest::mouseClick(sheet.primaryButton(), Qt::LeftButton);
    EXPECT_EQ(response, DSSheetController::responseOK);
    EXPECT_EQ(sheet.password(), QStringLiteral("Right"));
    // Two refusals and one acceptance. The empty text counts too: the sheet passes it to the
    // callback instead of refusing it on its own.
    EXPECT_EQ(asked, 3);
}

TEST(PasswordSheetsTest, ManageSheetReportsTheChoice)
{
    // A new sheet for each choice, so the second result cannot be left over from the first.
    for (const auto expected : {PasswordManageSheet::Result::change, PasswordManageSheet::Result::remove}) {
        PasswordManageSheet sheet;
        sheet.present(nullptr);
        QApplication::processEvents();
        QTest::mouseClick(expected == PasswordManageSheet::Result::change ? sheet.changeButton() : sheet.removeButton(),
                          Qt::LeftButton);
        EXPECT_EQ(sheet.result(), expected);
    }
}
