// Display direction, page theme and zoom on the pages of a real document,
// with the display controller alone over them.
#include "editor/EditorDisplayController.h"
#include "platform/core/Settings.h"
#include "platform/ui/PageView.h"

#include "editor/SessionPieces.h"
#include "support/PdfFixtureBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace davu;

namespace {

// Three equal pages, enough for a book spread and for starting from a first, middle and last page.
// The rotation is written into each page, so 612 by 792 with a rotate of 90 is laid out 792 wide.
QByteArray pagesOfSize(QSizeF pageSize, int rotate = 0)
{
    test::FixturePage page;
    page.size = pageSize;
    page.rotate = rotate;
    test::PdfFixtureBuilder builder;
    builder.addPage(page).addPage(page).addPage(page);
    return builder.build();
}

// Pages shown at the size the window gives them, and the controller over
// them taking the stored defaults as a newly loaded document does.
struct DisplayPieces {
    // Declared before the controller, which keeps a pointer to this page view; members are
    // destroyed in reverse order, so the controller goes first.
    test::SessionPieces pieces;
    EditorDisplayController display{&pieces.pageView};

    explicit DisplayPieces(QSizeF pageSize = {612, 792}, int rotate = 0)
    {
        // The view has its size and is shown before the document opens, and the events are run at
        // the end, so that the viewport a test measures has settled.
        pieces.pageView.resize(1000, 700);
        pieces.pageView.show();
        pieces.open(QStringLiteral("pages.pdf"), pagesOfSize(pageSize, rotate));
        display.restoreDisplayDefaults();
        QCoreApplication::processEvents();
    }
    PageView& pages() { return pieces.pageView; }
};

// Another view of the same document in the same settings, as the next
// window to open it would be.
struct Reopened {
    // Shares only the document and the stored settings with the first view, so a direction or
    // theme found here after the restore came through the settings. The view must precede the
    // controller that points to it.
    PageView view;
    EditorDisplayController display{&view};

    explicit Reopened(const PdfDocument& document)
    {
        view.resize(1000, 700);
        view.setDocument(document);
        display.restoreDisplayDefaults();
    }
};

class EditorDisplayControllerTest : public ::testing::Test {
protected:
    DisplayPieces shown;

    PageView& pages() { return shown.pages(); }
    EditorDisplayController& display() { return shown.display; }
    double viewportWidth() { return pages().viewport()->width(); }
};

} // namespace

TEST_F(EditorDisplayControllerTest, FitWidthCountsBookColumnsAndTurnedPages)
{
    // A viewport 1000 wide would give 1000 / 612, about 1.634; the two columns of a book need 1224
    // and halve that to about 0.817.
    EXPECT_NEAR(display().fitWidthScale().value(), viewportWidth() / 612, 1e-9);
    display().applyDisplayDirection(EditorDisplayDirection::book, false);
    EXPECT_NEAR(display().fitWidthScale().value(), viewportWidth() / (2 * 612), 1e-9);
    EXPECT_NEAR(pages().scaleFactor(), display().fitWidthScale().value(), 1e-9);
    // The percentage is relative to the fit-width scale, not to the page's real size: the scale
    // has just halved and the reading is still 100.
    EXPECT_EQ(display().displayedZoomPercent(), 100);

    // A quarter turn swaps the sides, so the width to fit is 792 rather than 612.
    DisplayPieces turned({612, 792}, 90);
    EXPECT_NEAR(turned.display.fitWidthScale().value(), turned.pages().viewport()->width() / 792.0, 1e-9);
}

TEST_F(EditorDisplayControllerTest, ZoomPercentIsClampedAndStepsLandOnTens)
{
    struct Case {
        double start;
        int direction;
        int expected;
    };
    // A step goes to the next multiple of ten in its direction, not ten further: 105 goes up to
    // 110 and down to 100. The range is 50 to 300, and a step at either end stays there.
    const Case steps[] = {
        {100, +1, 110}, {100, -1, 90},  {105, +1, 110}, {105, -1, 100},
        {295, +1, 300}, {300, +1, 300}, {55, -1, 50},   {50, -1, 50},
    };
    for (const Case& c : steps) {
        display().setZoomPercent(c.start);
        display().stepZoom(c.direction);
        EXPECT_EQ(display().displayedZoomPercent(), c.expected) << c.start << " step " << c.direction;
    }
    // Out-of-range input is clamped to 50 or 300, and a fraction shows rounded, 149.6 as 150. A
    // value between the tens, such as 73, is kept, since only steps snap.
    const std::pair<double, int> typed[] = {{20, 50}, {1000, 300}, {149.6, 150}, {73, 73}};
    for (const auto& [input, expected] : typed) {
        display().setZoomPercent(input);
        EXPECT_EQ(display().displayedZoomPercent(), expected) << input;
        EXPECT_EQ(display().fitActive(), EditorFit::zoom);
    }
    // Were the view still scaling itself, its next layout could replace the chosen zoom with its
    // own fit.
    EXPECT_FALSE(pages().autoScales());
}

TEST_F(EditorDisplayControllerTest, CommandScrollZoomsByBoundedFactors)
{
    const QPointF centre(viewportWidth() / 2, 200);
    struct Case {
        double delta;
        bool precise;
        bool inverted;
        double factor;
    };
    // A wheel notch adds 0.1 to the exponent and a precise unit 0.005, so 10 precise units give
    // exp(0.05). Six notches count as four, exp(0.4) or about 1.49.
    const Case cases[] = {
        {1, false, false, std::exp(0.1)},
        {6, false, false, std::exp(0.4)}, // wheel notches are capped at 4
        {10, true, false, std::exp(0.05)},
        {1, false, true, std::exp(-0.1)}, // natural scrolling reverses
    };
    for (const Case& c : cases) {
        // Starting each case at 150 keeps the results, roughly 136 to 224 percent, inside the 50
        // to 300 limits; a clamped zoom would spoil the measured ratio.
        display().setZoomPercent(150);
        const double before = pages().scaleFactor();
        display().zoomByCommandScroll(c.delta, c.precise, c.inverted, centre);
        EXPECT_NEAR(pages().scaleFactor() / before, c.factor, 1e-6) << c.delta;
    }
}

TEST_F(EditorDisplayControllerTest, ZoomKeepsThePagePointUnderThePointer)
{
    display().setZoomPercent(100);
    const QPointF anchor(300, 250);
    // The page point is taken before the zoom and mapped back after it; the pixel of tolerance
    // below leaves room for rounded scroll positions.
    const int page = pages().pageForPoint(anchor, true).value();
    const QPointF pagePoint = pages().convertPointToPage(page, anchor);
    display().zoomKeepingAnchor(200, anchor);
    const QPointF after = pages().convertPointFromPage(page, pagePoint);
    EXPECT_NEAR(after.x(), anchor.x(), 1.0);
    EXPECT_NEAR(after.y(), anchor.y(), 1.0);
}

TEST_F(EditorDisplayControllerTest, FitModesSetScaleAndLimits)
{
    display().applyFit(EditorFit::page);
    EXPECT_NEAR(pages().scaleFactor(), display().fitPageScale().value(), 1e-9);
    display().applyFit(EditorFit::width);
    EXPECT_NEAR(pages().scaleFactor(), display().fitWidthScale().value(), 1e-9);
    // Fitting the width also sets the lower scale limit to that fit.
    EXPECT_NEAR(pages().minScaleFactor(), display().fitWidthScale().value(), 1e-9);
    // The zoom mode takes no percentage of its own, so applying it must keep the 180 set just
    // before.
    display().setZoomPercent(180);
    display().applyFit(EditorFit::zoom);
    EXPECT_EQ(display().zoomPercentTarget(), 180);
}

// A change of direction brings other pages into view: the current page (the
// page counter and the thumbnail follow it) is the one that now fills the
// view, whichever spread the book showed.
TEST_F(EditorDisplayControllerTest, DirectionChangeMakesTheShownPageCurrent)
{
    for (const EditorDisplayDirection to : {EditorDisplayDirection::vertical, EditorDisplayDirection::horizontal}) {
        for (int page = 0; page < 3; ++page) {
            SCOPED_TRACE(testing::Message() << "to " << int(to) << " from page " << page + 1);
            // Every pass goes back to the book first, so each starting page is tried from a spread
            // and not from the previous pass's layout.
            display().applyDisplayDirection(EditorDisplayDirection::book, false);
            pages().navigator().goToPage(page);
            display().applyDisplayDirection(to, false);
            // One page is wider (and in vertical scrolling taller) than the
            // view: the one under its centre shows the most of itself.
            const QPointF centre = QRectF(pages().viewport()->geometry()).center();
            // The expected page is read from the geometry after the change, so the test doesn't
            // demand that the starting page stays in view.
            EXPECT_EQ(pages().currentPage(), pages().pageForPoint(centre, false));
        }
    }
}

TEST_F(EditorDisplayControllerTest, DirectionAndThemePersistTogether)
{
    // The theme is applied with false and only the direction with true, yet both keys are expected
    // to hold 1: storing one writes the other's present value too.
    display().applyPageTheme(EditorPageTheme::sepia, false);
    display().applyDisplayDirection(EditorDisplayDirection::horizontal, true);
    EXPECT_EQ(Settings::shared().integer(QStringLiteral("VexaEditorScrollDirection")), 1);
    EXPECT_EQ(Settings::shared().integer(QStringLiteral("VexaEditorPageTheme")), 1);
    EXPECT_EQ(pages().displayDirection(), PageDisplayDirection::Horizontal);

    Reopened reopened(pages().document());
    EXPECT_EQ(reopened.display.viewDirection(), EditorDisplayDirection::horizontal);
    EXPECT_EQ(reopened.display.pageTheme(), EditorPageTheme::sepia);
    EXPECT_EQ(reopened.view.displayDirection(), PageDisplayDirection::Horizontal);
    EXPECT_EQ(reopened.view.pageTheme(), PageTheme::Sepia);
}

TEST_F(EditorDisplayControllerTest, UnusableStoredValuesLeaveTheDefaults)
{
    // One number above and one below the known values, put in both keys at once; each setting must
    // fall back by itself.
    for (const qint64 raw : {5, -1}) {
        Settings::shared().setInteger(QStringLiteral("VexaEditorScrollDirection"), raw);
        Settings::shared().setInteger(QStringLiteral("VexaEditorPageTheme"), raw);
        Reopened view(pages().document());
        EXPECT_EQ(view.display.viewDirection(), EditorDisplayDirection::vertical) << raw;
        EXPECT_EQ(view.display.pageTheme(), EditorPageTheme::light) << raw;
    }
    // As an integer, 1 means horizontal; the same digit stored as text is not converted and leaves
    // the direction vertical.
    Settings::shared().setString(QStringLiteral("VexaEditorScrollDirection"), QStringLiteral("1"));
    EXPECT_EQ(Reopened(pages().document()).display.viewDirection(), EditorDisplayDirection::vertical);
}

TEST_F(EditorDisplayControllerTest, LightThemeRestoresTheOriginalBackground)
{
    const QColor original = pages().backgroundColor();
    display().applyPageTheme(EditorPageTheme::dark, false);
    // Without this check the last comparison would also pass if the dark theme never touched the
    // background.
    EXPECT_NE(pages().backgroundColor(), original);
    display().applyPageTheme(EditorPageTheme::light, false);
    EXPECT_EQ(pages().backgroundColor(), original);
}
