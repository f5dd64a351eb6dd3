// The reduce-file-size sheet answered as a user would: which card a stored
// preset selects, and that only the primary button (or Return) hands a
// preset on.
#include "editor/sheets/ReduceFileSizeSheetController.h"

#include "design/ChromeIconButton.h"
#include "design/DSButton.h"
#include "design/DSLabel.h"
#include "design/DSRadioCard.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace davu;

namespace {

// Collects what one showing of the sheet sends out through its two callbacks: the preset given to
// the constructor's callback and the response given to onDismiss. showReduceSheet connects the
// second, and each test that cares about the first passes its own lambda to the constructor. Both
// write to the run by reference, so a run is declared before its sheet and outlives it. An empty
// optional means that callback did not fire.
struct ReduceSheetRun {
    std::optional<int> reduced;
    std::optional<int> dismissed;
    int calls = 0;
};

void showReduceSheet(ReduceFileSizeSheetController& sheet, ReduceSheetRun& run)
{
    sheet.onDismiss = [&run](int response) { run.dismissed = response; };
    sheet.present(nullptr);
    QApplication::processEvents();
}

// One flag for each card, in card order. Comparing the whole list catches a second selected card
// as well as a wrong one.
std::vector<bool> selectedCards(const ReduceFileSizeSheetController& sheet)
{
    std::vector<bool> marks;
    for (const DSRadioCard* card : sheet.cards())
        marks.push_back(card->isSelectedOption());
    return marks;
}

// Sends a key where a user's key press would land: the focused widget of the sheet's window, or
// the window itself if the focus is missing or elsewhere. The sheet must already be presented.
void pressKeyInSheet(DSSheetController& sheet, Qt::Key key)
{
    QWidget* panel = sheet.view()->window();
    panel->activateWindow();
    // Lets the activation take effect before the focus is looked up.
    QApplication::processEvents();
    QWidget* target = QApplication::focusWidget() && QApplication::focusWidget()->window() == panel
        ? QApplication::focusWidget()
        : panel;
    QTest::keyClick(target, key);
    test::waitForButtonsUp(panel);
}

} // namespace

TEST(ReduceFileSizeSheetTest, StoredPresetSelectsExactlyOneCard)
{
    // A stored preset outside 0 to 2 is held to the nearest end: 5 selects card 2 and -1 selects
    // card 0. There is never a sheet with no card selected.
    const struct {
        int stored;
        int selected;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {5, 2}, {-1, 0}};
    for (const auto& c : cases) {
        ReduceSheetRun run;
        ReduceFileSizeSheetController sheet(QStringLiteral("2.4 MB"), c.stored, [&run](int p) { run.reduced = p; });
        showReduceSheet(sheet, run);
        std::vector<bool> expected(3, false);
        expected[size_t(c.selected)] = true;
        EXPECT_EQ(selectedCards(sheet), expected) << c.stored;
        // The preset the sheet would hand on must agree with the card it shows, also after a
        // stored value was corrected.
        EXPECT_EQ(sheet.preset(), c.selected) << c.stored;
        sheet.finish(DSSheetController::responseCancel);
    }
}

TEST(ReduceFileSizeSheetTest, OnlyTheReduceButtonHandsThePresetOn)
{
    enum class Ending { reduceButton, returnKey, cancelButton, escapeKey, closeButton };
    // An empty reduced value means the preset callback must not run. Where it does run it must
    // give 0, the card clicked below, and not 1, the preset the sheet opened with.
    const struct {
        Ending ending;
        std::optional<int> reduced;
        int response;
    } cases[] = {
        {Ending::reduceButton, 0, DSSheetController::responseOK},
        {Ending::returnKey, 0, DSSheetController::responseOK},
        {Ending::cancelButton, std::nullopt, DSSheetController::responseCancel},
        {Ending::escapeKey, std::nullopt, DSSheetController::responseCancel},
        {Ending::closeButton, std::nullopt, DSSheetController::responseCancel},
    };
    for (const auto& c : cases) {
        ReduceSheetRun run;
        ReduceFileSizeSheetController sheet(QStringLiteral("—"), 1, [&run](int p) {
            run.reduced = p;
            ++run.calls;
        });
        showReduceSheet(sheet, run);
        // The user picks Smallest before ending the sheet.
        QTest::mouseClick(sheet.cards()[0], Qt::LeftButton);
        EXPECT_EQ(selectedCards(sheet), (std::vector<bool>{true, false, false}));
        switch (c.ending) {
        case Ending::reduceButton: QTest::mouseClick(sheet.reduceButton(), Qt::LeftButton); break;
        case Ending::returnKey: pressKeyInSheet(sheet, Qt::Key_Return); break;
        case Ending::cancelButton:
            // Cancel is reached by position, as the first view in the right part of the footer. If
            // that order changes, this clicks another button.
            QTest::mouseClick(sheet.footerRight()->arrangedSubviews().front(), Qt::LeftButton);
            break;
        case Ending::escapeKey: pressKeyInSheet(sheet, Qt::Key_Escape); break;
        case Ending::closeButton: QTest::mouseClick(sheet.closeButton(), Qt::LeftButton); break;
        }
        EXPECT_EQ(run.reduced, c.reduced) << int(c.ending);
        // Together with the check above this means exactly one call for Reduce and Return, and
        // none for the other endings.
        EXPECT_LE(run.calls, 1) << int(c.ending);
        EXPECT_EQ(run.dismissed, c.response) << int(c.ending);
    }
}

TEST(ReduceFileSizeSheetTest, ShowsTheSizeTextItWasGiven)
{
    for (const QString& text : {QStringLiteral("—"), QStringLiteral("118.3 MB")}) {
        ReduceSheetRun run;
        // The callback is left empty, as this sheet is ended by cancelling. The text is passed as
        // a ready string and must be shown unchanged, whether or not it is a number.
        ReduceFileSizeSheetController sheet(text, 1, {});
        showReduceSheet(sheet, run);
        EXPECT_EQ(sheet.sizeLabel()->text(), text);
        sheet.finish(DSSheetController::responseCancel);
    }
}
