// The go-to-page sheet: what a typed page number means, and how the field,
// steppers, slider and jumps keep one page.
#include "editor/sheets/GoToPageSheetController.h"

#include "design/DSButton.h"
#include "design/DSInputField.h"
#include "design/RoundIconButton.h"

#include <QApplication>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace davu;

// Checks the number parser alone, then the whole path from typed keys through the Go button to the
// callback, and last how the controls move together. Two ways of counting meet here: the field,
// slider and page() count from 1, while the constructor's start index and the callback's index
// count from 0. Each sheet is presented and its events processed before keys or clicks are sent.
TEST(GoToPageSheetTest, PageNumbersKeepOnlyDigits)
{
    // Digits 0 to 9 are joined across whatever stands between them, so "p 3 4" is 34, and the
    // minus sign is dropped, so "-5" is 5. No digits, or a number beyond qint64 such as the twenty
    // nines, gives no value.
    const struct {
        QString text;
        std::optional<qint64> number;
    } cases[] = {
        {QStringLiteral("12"), 12},       {QStringLiteral("-5"), 5},       {QStringLiteral("12a"), 12},
        {QStringLiteral("p 3 4"), 34},    {QStringLiteral("abc"), std::nullopt}, {QString(), std::nullopt},
        {QStringLiteral("٣"), std::nullopt}, // another script's digit
        {QStringLiteral("½"), std::nullopt},
        {QStringLiteral("99999999999999999999"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GoToPageSheetController::parsePageNumber(c.text), c.number) << c.text.toStdString();
}

TEST(GoToPageSheetTest, GoClampsAndReportsAZeroBasedIndex)
{
    // With 12 pages, "99" is held to page 12 and reported as 11, and "0" becomes page 1, reported
    // as 0. "letters" holds no number, so the page stays at the start index 2.
    const struct {
        QString typed;
        int index;
    } cases[] = {{QStringLiteral("0"), 0}, {QStringLiteral("99"), 11}, {QStringLiteral("-5"), 4},
                 {QStringLiteral("letters"), 2}};
    for (const auto& c : cases) {
        std::optional<int> went;
        GoToPageSheetController sheet(12, 2, [&went](int index) { went = index; });
        sheet.present(nullptr);
        QApplication::processEvents();
        // The field opens with the start page in it; without clearing, the keys would be added to
        // that number.
        sheet.field()->setText(QString());
        QTest::keyClicks(sheet.field()->editor(), c.typed);
        QTest::mouseClick(sheet.goButton(), Qt::LeftButton);
        EXPECT_EQ(went, c.index) << c.typed.toStdString();
        EXPECT_EQ(sheet.finishedResponse(), DSSheetController::responseOK);
    }
}

TEST(GoToPageSheetTest, ControlsFollowOnePage)
{
    GoToPageSheetController sheet(12, 0, {});
    sheet.present(nullptr);
    QApplication::processEvents();
    EXPECT_EQ(sheet.field()->text(), QStringLiteral("1"));
    EXPECT_FALSE(sheet.minusButton()->isEnabled());
    // Typing moves the slider but leaves the text as typed.
    sheet.field()->setText(QString());
    // Sent key by key, the text passes through "1", "12" and "12a". The final letter must neither
    // move the slider off 12 nor be removed from the field.
    QTest::keyClicks(sheet.field()->editor(), QStringLiteral("12a"));
    EXPECT_EQ(sheet.slider()->value(), 12);
    EXPECT_EQ(sheet.field()->text(), QStringLiteral("12a"));
    EXPECT_FALSE(sheet.plusButton()->isEnabled());
    // Steppers and the slider rewrite the field.
    sheet.stepPage(-1);
    EXPECT_EQ(sheet.field()->text(), QStringLiteral("11"));
    sheet.slider()->setValue(4);
    EXPECT_EQ(sheet.field()->text(), QStringLiteral("4"));
    sheet.goToLast();
    EXPECT_EQ(sheet.page(), 12);
    sheet.goToFirst();
    EXPECT_EQ(sheet.page(), 1);

    // With one page there is nowhere to go, so the slider and both steppers are off from the
    // start.
    GoToPageSheetController single(1, 0, {});
    single.present(nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(single.slider()->isEnabled());
    EXPECT_FALSE(single.minusButton()->isEnabled());
    EXPECT_FALSE(single.plusButton()->isEnabled());
    single.finish(DSSheetController::responseCancel);
}
