/*
 * Drives the progress sheet by hand and reads its state back through its label, bar and view. The
 * first test covers updates to a sheet that is not shown, the second its life on a window from
 * present to dismiss.
 */
#include "doctools_ui/ToolProgressController.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <cmath>
#include <limits>

namespace davu::test {
namespace {

TEST(ToolProgressControllerTest, BarClampsAndLabelKeepsItsTextWithoutOne)
{
    ToolProgressController sheet;
    EXPECT_EQ(sheet.label()->text(), QStringLiteral("Working…"));
    struct Case {
        double fraction;
        double shown;
    };
    // NaN needs its own case because it compares false with every bound, so a plain clamp would
    // let it through.
    const Case cases[] = {{0.5, 0.5}, {1.7, 1.0}, {-0.2, 0.0}, {std::numeric_limits<double>::quiet_NaN(), 0.0},
                          {std::numeric_limits<double>::infinity(), 1.0}, {0.25, 0.25}};
    for (const Case& c : cases) {
        sheet.update(c.fraction);
        EXPECT_DOUBLE_EQ(sheet.fraction(), c.shown) << c.fraction;
        EXPECT_EQ(sheet.label()->text(), QStringLiteral("Working…"));
    }
    sheet.update(0.3, QStringLiteral("Page 3"));
    EXPECT_EQ(sheet.label()->text(), QStringLiteral("Page 3"));
    // Leaving the text out keeps the last one given, not the initial "Working…".
    sheet.update(0.4);
    EXPECT_EQ(sheet.label()->text(), QStringLiteral("Page 3"));
}

TEST(ToolProgressControllerTest, SheetIsFixedWidthAndEndsOnlyWhenDismissed)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    ToolProgressController sheet;
    // Set before the sheet is shown, so a width that followed the label would show in the checks
    // below.
    sheet.update(0, QStringLiteral("A label far longer than the sheet could ever show on one line of text"));
    sheet.present(&window);
    ASSERT_TRUE(sheet.isPresented());
    EXPECT_EQ(sheet.view()->width(), ToolProgressController::sheetWidth);
    EXPECT_EQ(sheet.bar()->width(), ToolProgressController::sheetWidth - 40);
    sheet.view()->window()->close(); // the user cannot close it
    EXPECT_TRUE(sheet.isPresented());
    sheet.dismiss();
    EXPECT_FALSE(sheet.isPresented());
    // The view outlives the sheet and can be shown again.
    sheet.present(&window);
    EXPECT_TRUE(sheet.isPresented());
    sheet.dismiss();
}

} // namespace
} // namespace davu::test
