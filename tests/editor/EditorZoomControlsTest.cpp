// The zoom buttons, the View menu's zoom items and the display options
// popover, over the display controller of a real document's pages.
#include "editor/EditorZoomControls.h"
#include "editor/EditorDisplayController.h"
#include "editor/EditorDisplayOptionsPopover.h"
#include "design/RoundIconButton.h"
#include "design/SelectablePillButton.h"
#include "platform/ui/PageView.h"

#include "editor/SessionPieces.h"
#include "support/PdfFixtureBuilder.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace davu;

namespace {

class EditorZoomControlsTest : public ::testing::Test {
protected:
    // Comes first because the display controller and the zoom controls both point at its page
    // view.
    test::SessionPieces pieces;
    EditorDisplayController display{&pieces.pageView};
    // Held by pointer so that a test can destroy the controls while the popover is still open.
    std::unique_ptr<EditorZoomControls> controls;

    void SetUp() override
    {
        // The view gets its size and is shown before the document opens, so a fitted zoom has a
        // real area to work with.
        pieces.pageView.resize(1000, 700);
        pieces.pageView.show();
        pieces.open(QStringLiteral("pages.pdf"), test::PdfFixtureBuilder().addPages(3).build());
        controls = std::make_unique<EditorZoomControls>(&display, &pieces.pageView);
        controls->registerCommands(pieces.commands, pieces.session);
        controls->show();
        QCoreApplication::processEvents();
    }
    bool enabled(CommandId id)
    {
        MenuCommand command = MenuCommand::of(id);
        return pieces.commands.validateMenuCommand(command);
    }
};

} // namespace

TEST_F(EditorZoomControlsTest, ButtonsAndMenuItemsDisableAtTheLimits)
{
    struct Case {
        double percent;
        bool zoomOut;
        bool zoomIn;
    };
    // The range is 50 to 300 percent. The values 51 and 299 show that a button goes off only at
    // the limit itself, not one step before it.
    const Case cases[] = {{50, false, true},
                          {51, true, true},
                          {100, true, true},
                          {299, true, true},
                          {300, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        display.setZoomPercent(c.percent);
        // Called by hand so the buttons match the new zoom before they are read.
        controls->refresh();
        EXPECT_EQ(controls->zoomOutButton()->isEnabled(), c.zoomOut);
        EXPECT_EQ(controls->zoomInButton()->isEnabled(), c.zoomIn);
        EXPECT_EQ(enabled(CommandId::zoomOut), c.zoomOut);
        EXPECT_EQ(enabled(CommandId::zoomIn), c.zoomIn);
    }
}

TEST_F(EditorZoomControlsTest, PopoverMarksFollowChoicesAndReportThem)
{
    // A newly opened document is shown fitted, so the first fit pill starts marked and no preset
    // does.
    EditorDisplayOptionsPopover* options = controls->showDisplayOptions();
    ASSERT_NE(options, nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(options->fitPills()[0]->isSelectedPill());
    for (auto* chip : options->presetChips())
        EXPECT_FALSE(chip->isSelectedPill());

    // The chip at index 2 is the 150 percent preset. Choosing it must move the mark away from the
    // fit pill as well as zoom the pages.
    options->selectPreset(150);
    EXPECT_EQ(display.displayedZoomPercent(), 150);
    EXPECT_TRUE(options->presetChips()[2]->isSelectedPill());
    EXPECT_FALSE(options->fitPills()[0]->isSelectedPill());

    // Stepping down from 55 would give 45, which is held at 50; the second step then has no
    // effect.
    options->zoomPercent = 55;
    options->stepZoom(-10);
    options->stepZoom(-10);
    EXPECT_EQ(options->zoomPercent, 50);
    EXPECT_EQ(display.displayedZoomPercent(), 50);

    // The slider gives fractions: 149.6 is rounded to 150 for the text and for matching the preset
    // chip.
    options->zoomSliderChanged(149.6);
    EXPECT_EQ(options->zoomValue()->text(), QStringLiteral("150%"));
    EXPECT_TRUE(options->presetChips()[2]->isSelectedPill());

    // A fit choice writes the resulting zoom back into the popover.
    options->onFit(EditorFit::page);
    // A fitted zoom need not be a whole percent, so it is rounded before the comparison.
    EXPECT_EQ(std::lround(options->zoomPercent), display.displayedZoomPercent());

    // With the controls gone, choices change nothing.
    controls.reset();
    // The popover outlives the controls here, so its callbacks must cope with their absence. The
    // zoom is read after the reset and must stay the same.
    const int before = display.displayedZoomPercent();
    options->selectPreset(200);
    options->onTheme(EditorPageTheme::dark);
    EXPECT_EQ(display.displayedZoomPercent(), before);
    EXPECT_EQ(display.pageTheme(), EditorPageTheme::light);
    options->popover()->close();
}
