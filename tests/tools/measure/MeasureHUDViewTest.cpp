/*
 * Checks that the measuring bar forwards its button clicks to whichever closures are set, and that
 * its layout favours the Done button over the text when room runs short.
 */
#include "tools/measure/MeasureHUDView.h"

#include "design/DSLabel.h"

#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace davu;

TEST(MeasureHUDView, ButtonsForwardToClosuresWhenSet)
{
    MeasureHUDView hud;
    hud.undoButton()->click(); // nothing set: nothing happens
    hud.doneButton()->click();
    int undone = 0, finished = 0;
    hud.onUndoVertex = [&] { ++undone; };
    hud.onFinish = [&] { ++finished; };
    hud.undoButton()->click();
    hud.doneButton()->click();
    hud.doneButton()->click();
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(hud.undoButton()->toolTip(), QStringLiteral("Remove last point"));
}

TEST(MeasureHUDView, HiddenUndoGivesItsRoomToTheTextAndLongTextsAreCut)
{
    MeasureHUDView hud;
    hud.doneButton()->setText(QStringLiteral("Done"));
    hud.label()->setText(QStringLiteral("Click to add points"));
    hud.resize(400, 36);
    hud.show();
    // Applies the pending layout at once; without it the width read next could be stale, because
    // no event loop runs here.
    hud.layout()->activate();
    const int withUndo = hud.label()->width();
    hud.undoButton()->hide();
    hud.layout()->activate();
    EXPECT_GT(hud.label()->width(), withUndo);

    hud.label()->setText(QString(400, QChar(u'8')));
    // Asks for far more than the maximum, so the width must be capped and the 400 digits must give
    // way while the button keeps its full size.
    hud.resize(2000, 36);
    hud.layout()->activate();
    EXPECT_LE(hud.width(), MeasureHUDView::hudMaximumWidth);
    EXPECT_GE(hud.doneButton()->width(), hud.doneButton()->sizeHint().width());
    EXPECT_LE(hud.doneButton()->geometry().right(), hud.width());
    EXPECT_GE(hud.minimumHeight(), MeasureHUDView::hudMinimumHeight);
}
