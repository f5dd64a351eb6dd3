#include <gtest/gtest.h>

#include "platform/gui/PageGeometry.h"
#include "platform/ui/PageLayout.h"

using davu::PageDisplayDirection;
using davu::PageDisplayMode;
using davu::PageGeometry;
using davu::PageLayout;

namespace {

constexpr double kEps = 1e-9;

void expectNear(QPointF a, QPointF b, const char* what)
{
    EXPECT_NEAR(a.x(), b.x(), 1e-6) << what;
    EXPECT_NEAR(a.y(), b.y(), 1e-6) << what;
}

// Each rotation on a box whose origin is not zero: which page corner lands at
// the top left of the page as shown, and which way page +x and +y point on
// screen (y down). On a quarter turn, screen-right is page +y.
TEST(PageGeometry, MapsBoxCornersAndAxesForEveryRotation)
{
    const QRectF box(-50, 100, 400, 500); // x -50…350, y 100…600 (y up)
    struct Case {
        int rotation;
        QPointF cornerAtTopLeft;
        QPointF screenOfPagePlusX;
        QPointF screenOfPagePlusY;
        QSizeF displayed;
    };
    const Case cases[] = {
        {0, {-50, 600}, {1, 0}, {0, -1}, {400, 500}},
        {90, {-50, 100}, {0, 1}, {1, 0}, {500, 400}},
        {180, {350, 100}, {-1, 0}, {0, 1}, {400, 500}},
        {270, {350, 600}, {0, -1}, {-1, 0}, {500, 400}},
        {-90, {350, 600}, {0, -1}, {-1, 0}, {500, 400}},
        {450, {-50, 100}, {0, 1}, {1, 0}, {500, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        const PageGeometry g{box, c.rotation};
        const QTransform t = g.pageToDisplayed();
        EXPECT_EQ(g.displayedSize(), c.displayed);
        expectNear(t.map(c.cornerAtTopLeft), QPointF(0, 0), "corner");
        EXPECT_EQ(t.mapRect(box), QRectF(QPointF(0, 0), c.displayed));
        const QPointF o = t.map(QPointF(0, 0));
        expectNear(t.map(QPointF(1, 0)) - o, c.screenOfPagePlusX, "+x");
        expectNear(t.map(QPointF(0, 1)) - o, c.screenOfPagePlusY, "+y");
    }
}

TEST(PageGeometry, NormalisesRotation)
{
    const std::pair<int, int> cases[] = {{0, 0}, {90, 90}, {-90, 270}, {360, 0}, {540, 180}, {45, 90}, {44, 0}};
    for (auto [in, out] : cases)
        EXPECT_EQ(PageGeometry::normalisedRotation(in), out) << in;
}

PageLayout::Params params(PageDisplayMode mode, PageDisplayDirection dir, double scale, QSizeF viewport)
{
    PageLayout::Params p;
    p.mode = mode;
    p.direction = dir;
    p.scale = scale;
    p.viewport = viewport;
    return p;
}

std::vector<PageGeometry> letterPages(int n)
{
    return std::vector<PageGeometry>(n, PageGeometry{QRectF(0, 0, 612, 792), 0});
}

TEST(PageLayout, PlacesPagesAlongTheMainAxisWithGaps)
{
    std::vector<PageGeometry> pages = letterPages(3);
    pages[1].rotation = 90; // shown 792 wide, 612 high
    const double gap = 8;
    {
        PageLayout l(pages, params(PageDisplayMode::SinglePageContinuous, PageDisplayDirection::Vertical, 0.5, {500, 300}));
        EXPECT_EQ(l.pageRect(0), QRectF(round((500 - 306) / 2.0), gap, 306, 396));
        EXPECT_EQ(l.pageRect(1), QRectF(round((500 - 396) / 2.0), gap + 396 + gap, 396, 306));
        EXPECT_DOUBLE_EQ(l.pageRect(2).top(), gap + 396 + gap + 306 + gap);
        EXPECT_EQ(l.documentSize(), QSizeF(500, gap * 4 + 396 * 2 + 306));
    }
    {
        PageLayout l(pages, params(PageDisplayMode::SinglePageContinuous, PageDisplayDirection::Horizontal, 0.5, {300, 500}));
        EXPECT_EQ(l.pageRect(0), QRectF(gap, round((500 - 396) / 2.0), 306, 396));
        EXPECT_DOUBLE_EQ(l.pageRect(1).left(), gap + 306 + gap);
        EXPECT_EQ(l.documentSize(), QSizeF(gap * 4 + 306 * 2 + 396, 500));
    }
    {
        // Two-up: pairs (1,2), (3,…); pages of a spread touch at the spine and
        // a lone last page keeps the left slot.
        PageLayout l(letterPages(3), params(PageDisplayMode::TwoUpContinuous, PageDisplayDirection::Vertical, 0.5, {612, 300}));
        EXPECT_EQ(l.pageRect(0), QRectF(0, gap, 306, 396));
        EXPECT_EQ(l.pageRect(1), QRectF(306, gap, 306, 396));
        EXPECT_EQ(l.pageRect(2), QRectF(0, gap * 2 + 396, 306, 396));
        EXPECT_EQ(l.spreadStart(1), 0);
        EXPECT_EQ(l.spreadStart(2), 2);
    }
}

TEST(PageLayout, FindsPagesAndTheNearestPage)
{
    std::vector<PageGeometry> pages = letterPages(3);
    pages[1].box = QRectF(0, 0, 200, 792); // narrow middle page
    PageLayout l(pages, params(PageDisplayMode::SinglePageContinuous, PageDisplayDirection::Vertical, 1, {800, 600}));
    const QRectF r0 = l.pageRect(0), r1 = l.pageRect(1), r2 = l.pageRect(2);
    struct Case {
        QPointF point;
        std::optional<int> exact;
        std::optional<int> nearest;
    };
    const Case cases[] = {
        {r1.center(), 1, 1},
        {r0.topLeft(), 0, 0},                                   // edges belong to the page
        {{r0.center().x(), r0.bottom() + 2}, std::nullopt, 0},  // gap, nearer the page above
        {{r0.center().x(), r1.top() - 1}, std::nullopt, 1},     // gap, nearer the page below
        {{5, r1.center().y()}, std::nullopt, 1},                // beside the narrow page
        {{-1e6, -1e6}, std::nullopt, 0},                        // far above and left
        {{400, 1e7}, std::nullopt, 2},                          // far below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        EXPECT_EQ(l.pageAt(c.point, false), c.exact);
        EXPECT_EQ(l.pageAt(c.point, true), c.nearest);
    }
    EXPECT_EQ(l.pagesIn(QRectF(0, r0.bottom() - 1, 800, r2.top() - r0.bottom() + 2)), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(l.pagesIn(QRectF(0, r0.bottom() + 1, 800, 2)), std::vector<int>{});

    PageLayout empty({}, params(PageDisplayMode::SinglePageContinuous, PageDisplayDirection::Vertical, 1, {800, 600}));
    EXPECT_EQ(empty.pageAt({0, 0}, true), std::nullopt);
    EXPECT_EQ(empty.documentSize(), QSizeF(800, 0));
}

TEST(PageLayout, FitScales)
{
    const PageGeometry letter{QRectF(0, 0, 612, 792), 0};
    const PageGeometry turned{QRectF(20, 30, 612, 792), 90};
    const PageGeometry flat{QRectF(0, 0, 0, 792), 0};
    EXPECT_NEAR(*PageLayout::fitWidthScale(letter, 1, 918), 1.5, kEps);
    EXPECT_NEAR(*PageLayout::fitWidthScale(letter, 2, 918), 0.75, kEps);
    EXPECT_NEAR(*PageLayout::fitWidthScale(turned, 1, 792), 1.0, kEps); // its height is its width
    EXPECT_EQ(PageLayout::fitWidthScale(flat, 1, 800), std::nullopt);
    EXPECT_EQ(PageLayout::fitWidthScale(letter, 1, 0), std::nullopt);

    EXPECT_NEAR(*PageLayout::fitPageScale(letter, {1000, 412}), (412 - 16) / 792.0, kEps);
    EXPECT_NEAR(*PageLayout::fitPageScale(letter, {322, 2000}), (322 - 16) / 612.0, kEps);
    EXPECT_NEAR(*PageLayout::fitPageScale(turned, {808, 2000}), 1.0, kEps);
    EXPECT_EQ(PageLayout::fitPageScale(flat, {800, 800}), std::nullopt);
    EXPECT_EQ(PageLayout::fitPageScale(letter, {10, 800}), std::nullopt);
}

} // namespace
