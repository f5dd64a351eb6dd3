// The window's share of the display: a resize keeps the zoom, a new window
// takes the stored display, and the display options popover stays inside
// the window. The display controller and zoom controls have their own tests.
#include "editor/EditorViewController.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorDisplayController.h"
#include "editor/EditorDisplayOptionsPopover.h"
#include "editor/EditorZoomControls.h"
#include "design/ZoomPercentField.h"
#include "platform/ui/PageView.h"
#include "tools/canvas/AnnotationCanvasView.h"

#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QApplication>
#include <QScreen>

#include <gtest/gtest.h>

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

// In fit-width mode a resize fits the page to the new width, whether the
// page view still fits itself (a new window) or the fit was chosen after a
// zoom; the chip reads 100 % and Fit Width stays the mode.
TEST_F(EditorDisplayTest, ResizeInFitWidthModeFitsTheNewWidth)
{
    struct Case {
        const char* what;
        bool zoomedFirst;
    };
    for (const Case& c : {Case{"as opened", false}, Case{"Fit Width after a zoom", true}}) {
        SCOPED_TRACE(c.what);
        editor = open({612, 792});
        editor->resize(1280, 700);
        QApplication::processEvents();
        if (c.zoomedFirst) {
            display().setZoomPercent(150);
            display().applyFit(EditorFit::width);
        }
        for (int width : {1000, 700, 1280}) {
            SCOPED_TRACE(width);
            editor->resize(width, 700);
            QApplication::processEvents();
            EXPECT_EQ(display().fitActive(), EditorFit::width);
            EXPECT_NEAR(pages().scaleFactor(), display().fitWidthScale().value(), 1e-6);
            EXPECT_NEAR(pages().scaleFactor() * 612, viewportWidth(), 1.0);
            EXPECT_EQ(display().displayedZoomPercent(), 100);
            EXPECT_EQ(editor->zoomControls()->zoomField()->percent(), 100);
        }
    }
}

// The annotation canvas lies over the whole viewport, whatever sizes the
// viewport went through while the window was hidden: where it fell short,
// annotations at the pages' far edge were not drawn. Pages fitted to the
// width that need a vertical bar at one width and none at another.
TEST_F(EditorDisplayTest, TheCanvasCoversTheViewportAsItShows)
{
    const struct {
        const char* what;
        QSizeF page;
        int rotate;
    } shapes[] = {
        {"upright", {612, 792}, 0},
        {"wide", {792, 612}, 0},
        {"turned and wide", {572, 752}, 270},
    };
    for (const auto& p : shapes) {
        for (const bool loadedFirst : {true, false}) {
            SCOPED_TRACE(std::string(p.what) + (loadedFirst ? ", loaded before it shows" : ", shown first"));
            test::FixturePage page;
            page.size = p.page;
            page.rotate = p.rotate;
            test::PdfFixtureBuilder builder;
            builder.addPage(page);
            auto document = PdfDocument::openData(builder.build());
            ASSERT_TRUE(document.ok());
            editor = std::make_unique<EditorViewController>();
            editor->resize(1100, 760);
            const auto load = [&] {
                editor->loader().setPendingDocument(document.value());
                editor->loader().loadPendingDocument();
            };
            if (loadedFirst)
                load();
            editor->show();
            if (!loadedFirst)
                load();
            QApplication::processEvents();
            EXPECT_EQ(editor->canvas()->geometry(), pages().viewport()->rect());
            for (const int width : {900, 1300}) {
                editor->resize(width, 760);
                QApplication::processEvents();
                EXPECT_EQ(editor->canvas()->geometry(), pages().viewport()->rect()) << width;
            }
        }
    }
}

// A window opened later takes the direction and theme stored before it.
TEST_F(EditorDisplayTest, ANewWindowTakesTheStoredDirectionAndTheme)
{
    display().applyPageTheme(EditorPageTheme::sepia, true);
    display().applyDisplayDirection(EditorDisplayDirection::horizontal, true);
    auto reopened = open({612, 792});
    EXPECT_EQ(reopened->display()->viewDirection(), EditorDisplayDirection::horizontal);
    EXPECT_EQ(reopened->pageView()->displayDirection(), PageDisplayDirection::Horizontal);
    EXPECT_EQ(reopened->pageView()->pageTheme(), PageTheme::Sepia);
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
