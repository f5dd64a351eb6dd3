// Display direction, page theme and zoom of the editor, and the display
// options popover, on a real document shown in an offscreen window.
#include "editor/EditorDisplayOptionsPopover.h"
#include "editor/EditorViewController.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorZoomControls.h"
#include "design/DSSliderCell.h"
#include "design/SelectablePillButton.h"
#include "design/RoundIconButton.h"
#include "platform/core/Settings.h"
#include "platform/ui/PageView.h"

#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace davu;

namespace {

class EditorDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { editor = open({612, 792}); }

    std::unique_ptr<EditorViewController> open(QSizeF pageSize, int rotate = 0)
    {
        test::FixturePage page;
        page.size = pageSize;
        page.rotate = rotate;
        test::PdfFixtureBuilder builder;
        builder.addPage(page).addPage(page).addPage(page);
        auto document = PdfDocument::openData(builder.build());
        EXPECT_TRUE(document.ok());
        auto view = std::make_unique<EditorViewController>();
        view->resize(1000, 700);
        view->show();
        view->loader().setPendingDocument(document.value());
        view->loader().loadPendingDocument();
        QApplication::processEvents();
        return view;
    }

    PageView& pages() { return *editor->pageView(); }
    EditorDisplayController& display() { return *editor->display(); }
    double viewportWidth() { return pages().viewport()->width(); }

    test::TempEnvironment env;
    std::unique_ptr<EditorViewController> editor;
};

} // namespace

TEST_F(EditorDisplayTest, FitWidthCountsBookColumnsAndTurnedPages)
{
    EXPECT_NEAR(display().fitWidthScale().value(), viewportWidth() / 612, 1e-9);
    display().applyDisplayDirection(EditorDisplayDirection::book, false);
    EXPECT_NEAR(display().fitWidthScale().value(), viewportWidth() / (2 * 612), 1e-9);
    EXPECT_NEAR(pages().scaleFactor(), display().fitWidthScale().value(), 1e-9);
    EXPECT_EQ(display().displayedZoomPercent(), 100);

    auto turned = open({612, 792}, 90);
    EXPECT_NEAR(turned->display()->fitWidthScale().value(), turned->pageView()->viewport()->width() / 792.0, 1e-9);
}

TEST_F(EditorDisplayTest, ZoomPercentIsClampedAndStepsLandOnTens)
{
    struct Case {
        double start;
        int direction;
        int expected;
    };
    const Case steps[] = {
        {100, +1, 110}, {100, -1, 90}, {105, +1, 110}, {105, -1, 100},
        {295, +1, 300}, {300, +1, 300}, {55, -1, 50}, {50, -1, 50},
    };
    for (const Case& c : steps) {
        display().setZoomPercent(c.start);
        display().stepZoom(c.direction);
        EXPECT_EQ(display().displayedZoomPercent(), c.expected) << c.start << " step " << c.direction;
    }
    const std::pair<double, int> typed[] = {{20, 50}, {1000, 300}, {149.6, 150}, {73, 73}};
    for (const auto& [input, expected] : typed) {
        display().setZoomPercent(input);
        EXPECT_EQ(display().displayedZoomPercent(), expected) << input;
        EXPECT_EQ(display().fitActive(), EditorFit::zoom);
    }
    EXPECT_FALSE(pages().autoScales());
}

TEST_F(EditorDisplayTest, ZoomButtonsAndMenuItemsDisableAtTheLimits)
{
    struct Case {
        double percent;
        bool zoomOut;
        bool zoomIn;
    };
    const Case cases[] = {{50, false, true}, {51, true, true}, {100, true, true}, {299, true, true}, {300, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        display().setZoomPercent(c.percent);
        editor->zoomControls()->refresh();
        EXPECT_EQ(editor->zoomControls()->zoomOutButton()->isEnabled(), c.zoomOut);
        EXPECT_EQ(editor->zoomControls()->zoomInButton()->isEnabled(), c.zoomIn);
        MenuCommand zoomOut = MenuCommand::of(CommandId::zoomOut);
        MenuCommand zoomIn = MenuCommand::of(CommandId::zoomIn);
        EXPECT_EQ(editor->validateMenuCommand(zoomOut), c.zoomOut);
        EXPECT_EQ(editor->validateMenuCommand(zoomIn), c.zoomIn);
    }
}

TEST_F(EditorDisplayTest, CommandScrollZoomsByBoundedFactors)
{
    const QPointF centre(viewportWidth() / 2, 200);
    struct Case {
        double delta;
        bool precise;
        bool inverted;
        double factor;
    };
    const Case cases[] = {
        {1, false, false, std::exp(0.1)},
        {6, false, false, std::exp(0.4)}, // wheel notches are capped at 4
        {10, true, false, std::exp(0.05)},
        {1, false, true, std::exp(-0.1)}, // natural scrolling reverses
    };
    for (const Case& c : cases) {
        display().setZoomPercent(150);
        const double before = pages().scaleFactor();
        display().zoomByCommandScroll(c.delta, c.precise, c.inverted, centre);
        EXPECT_NEAR(pages().scaleFactor() / before, c.factor, 1e-6) << c.delta;
    }
}

TEST_F(EditorDisplayTest, ZoomKeepsThePagePointUnderThePointer)
{
    display().setZoomPercent(100);
    const QPointF anchor(300, 250);
    const int page = pages().pageForPoint(anchor, true).value();
    const QPointF pagePoint = pages().convertPointToPage(page, anchor);
    display().zoomKeepingAnchor(200, anchor);
    const QPointF after = pages().convertPointFromPage(page, pagePoint);
    EXPECT_NEAR(after.x(), anchor.x(), 1.0);
    EXPECT_NEAR(after.y(), anchor.y(), 1.0);
}

TEST_F(EditorDisplayTest, FitModesSetScaleAndLimits)
{
    display().applyFit(EditorFit::page);
    EXPECT_NEAR(pages().scaleFactor(), display().fitPageScale().value(), 1e-9);
    display().applyFit(EditorFit::width);
    EXPECT_NEAR(pages().scaleFactor(), display().fitWidthScale().value(), 1e-9);
    EXPECT_NEAR(pages().minScaleFactor(), display().fitWidthScale().value(), 1e-9);
    display().setZoomPercent(180);
    display().applyFit(EditorFit::zoom);
    EXPECT_EQ(display().zoomPercentTarget(), 180);
}

TEST_F(EditorDisplayTest, ResizeInZoomModeKeepsThePercentage)
{
    display().setZoomPercent(150);
    editor->resize(900, 700);
    QApplication::processEvents();
    editor->resize(1200, 700);
    QApplication::processEvents();
    EXPECT_EQ(display().displayedZoomPercent(), 150);
    EXPECT_NEAR(pages().scaleFactor(), display().fitWidthScale().value() * 1.5, 1e-6);
}

TEST_F(EditorDisplayTest, DirectionAndThemePersistTogether)
{
    display().applyPageTheme(EditorPageTheme::sepia, false);
    display().applyDisplayDirection(EditorDisplayDirection::horizontal, true);
    EXPECT_EQ(Settings::shared().integer(QStringLiteral("VexaEditorScrollDirection")), 1);
    EXPECT_EQ(Settings::shared().integer(QStringLiteral("VexaEditorPageTheme")), 1);
    EXPECT_EQ(pages().displayDirection(), PageDisplayDirection::Horizontal);

    auto reopened = open({612, 792});
    EXPECT_EQ(reopened->display()->viewDirection(), EditorDisplayDirection::horizontal);
    EXPECT_EQ(reopened->display()->pageTheme(), EditorPageTheme::sepia);
    EXPECT_EQ(reopened->pageView()->pageTheme(), PageTheme::Sepia);
}

TEST_F(EditorDisplayTest, UnusableStoredValuesLeaveTheDefaults)
{
    for (const qint64 raw : {5, -1}) {
        Settings::shared().setInteger(QStringLiteral("VexaEditorScrollDirection"), raw);
        Settings::shared().setInteger(QStringLiteral("VexaEditorPageTheme"), raw);
        auto view = open({612, 792});
        EXPECT_EQ(view->display()->viewDirection(), EditorDisplayDirection::vertical) << raw;
        EXPECT_EQ(view->display()->pageTheme(), EditorPageTheme::light) << raw;
    }
    Settings::shared().setString(QStringLiteral("VexaEditorScrollDirection"), QStringLiteral("1"));
    EXPECT_EQ(open({612, 792})->display()->viewDirection(), EditorDisplayDirection::vertical);
}

TEST_F(EditorDisplayTest, LightThemeRestoresTheOriginalBackground)
{
    const QColor original = pages().backgroundColor();
    display().applyPageTheme(EditorPageTheme::dark, false);
    EXPECT_NE(pages().backgroundColor(), original);
    display().applyPageTheme(EditorPageTheme::light, false);
    EXPECT_EQ(pages().backgroundColor(), original);
}

TEST_F(EditorDisplayTest, PopoverMarksFollowChoicesAndReportThem)
{
    EditorDisplayOptionsPopover* options = editor->zoomControls()->showDisplayOptions();
    ASSERT_NE(options, nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(options->fitPills()[0]->isSelectedPill());
    for (auto* chip : options->presetChips())
        EXPECT_FALSE(chip->isSelectedPill());

    options->selectPreset(150);
    EXPECT_EQ(display().displayedZoomPercent(), 150);
    EXPECT_TRUE(options->presetChips()[2]->isSelectedPill());
    EXPECT_FALSE(options->fitPills()[0]->isSelectedPill());

    options->zoomPercent = 55;
    options->stepZoom(-10);
    options->stepZoom(-10);
    EXPECT_EQ(options->zoomPercent, 50);
    EXPECT_EQ(display().displayedZoomPercent(), 50);

    options->zoomSliderChanged(149.6);
    EXPECT_EQ(options->zoomValue()->text(), QStringLiteral("150%"));
    EXPECT_TRUE(options->presetChips()[2]->isSelectedPill());

    // A fit choice writes the editor's resulting zoom back into the popover.
    options->onFit(EditorFit::page);
    EXPECT_EQ(std::lround(options->zoomPercent), display().displayedZoomPercent());

    // With the editor gone, choices do nothing.
    editor.reset();
    options->selectPreset(200);
    options->onTheme(EditorPageTheme::dark);
}

// The display button sits at the window's right end; the popover opened from
// it stays inside the window rather than reaching past its right edge.
TEST_F(EditorDisplayTest, PopoverStaysInsideTheWindow)
{
    editor->move(0, 0);
    editor->resize(600, 500);
    QApplication::processEvents();
    const QRect window(editor->mapToGlobal(QPoint(0, 0)), editor->size());
    ASSERT_LT(window.right(), editor->screen()->availableGeometry().right()) << "room beside the window";
    EditorDisplayOptionsPopover* options = editor->zoomControls()->showDisplayOptions();
    ASSERT_NE(options, nullptr);
    QApplication::processEvents();
    QWidget* popover = options->popover();
    ASSERT_NE(popover, nullptr);
    ASSERT_LE(popover->width(), window.width());
    const QRect shown(popover->pos(), popover->size());
    EXPECT_LE(shown.right(), window.right());
    EXPECT_GE(shown.left(), window.left());
    popover->close();
}
