/*
 * Checks that the annotation canvas and the input layer, both laid over a page view's viewport,
 * agree with the page view about where a page point lies. An Editor fixture wires real widgets
 * around a generated three-page PDF. The mapping and wheel tests then send synthetic events
 * straight to the interaction view and read the outcome from a recording tool or the scroll
 * origin. The last test follows the lifetime of an observer and the answers of an adapter that has
 * no view.
 */
#include "tools/geometry/PageViewGeometry.h"

#include "model/AnnotationStore.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/ui/PageView.h"
#include "support/PdfFixtureBuilder.h"
#include "tools/controllers/InteractionView.h"
#include "tools/controllers/ToolController.h"
#include "tools/controllers/ToolContext.h"
#include "tools/canvas/AnnotationCanvasView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace davu;

namespace {

// Keeps a copy of each press it is given, so a test can inspect the coordinates after the event
// has been delivered.
class PressTool : public ToolController {
public:
    using ToolController::ToolController;
    std::vector<ToolMouse> presses;
    void mouseDown(const ToolMouse& m) override { presses.push_back(m); }
};

// The editor's stacking: page view, then canvas and interaction view over its
// viewport, so the scroll bars stay the page view's own.
struct Editor {
    QTemporaryDir dir;
    PageView view;
    std::shared_ptr<PageViewGeometry> pages = std::make_shared<PageViewGeometry>(&view);
    std::shared_ptr<AnnotationStore> store = std::make_shared<AnnotationStore>();
    AnnotationCanvasView* canvas = new AnnotationCanvasView(view.viewport());
    InteractionView* interaction = new InteractionView(view.viewport());
    // Members are initialised in declaration order: store, pages and canvas must stand above the
    // context that takes them, and the tool below the context.
    ToolContext context{store, pages, canvas};
    PressTool tool{context};

    Editor()
    {
        test::PdfFixtureBuilder builder;
        test::FixturePage plain;
        test::FixturePage turned;
        // The middle page is both turned and cropped away from the origin, so a mapping that
        // ignores the rotation or the crop offset gives wrong numbers here while the plain pages
        // still pass.
        turned.rotate = 90;
        turned.cropBox = QRectF(20, 30, 500, 700);
        builder.addPage(plain).addPage(turned).addPage(plain);
        const QString path = dir.filePath(QStringLiteral("pages.pdf"));
        builder.writeTo(path);
        auto opened = PdfDocument::openFile(path);
        EXPECT_TRUE(opened.ok());
        view.resize(700, 600);
        view.setDocument(opened.value());
        view.setScaleFactor(0.75);
        // The overlays are sized by hand to the viewport's rectangle. Their local origin therefore
        // matches the viewport's, which the coordinate checks rely on.
        canvas->setGeometry(view.viewport()->rect());
        interaction->setGeometry(view.viewport()->rect());
        canvas->setStore(store);
        canvas->attach(pages);
        interaction->setPdfView(pages);
        interaction->setCanvas(canvas);
        interaction->setStore(store);
        interaction->setController(&tool);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
};

} // namespace

TEST(PageViewGeometry, CanvasAndToolsShareThePageViewsMapping)
{
    Editor e;
    e.view.navigator().goToPage(1);
    // Canvas points count from the viewport's corner, page view points from the view's own corner;
    // the two differ by exactly this offset.
    const QPointF viewportOrigin = e.view.viewport()->pos();
    for (int page = 0; page < 3; ++page) {
        // The last point lies outside the turned page's crop box (x 20 to 520, y 30 to 730), so
        // the mapping must extend past the page edge without clamping.
        for (const QPointF p : {QPointF(20, 30), QPointF(300, 400), QPointF(-50, 900)}) {
            const QPointF onCanvas = e.canvas->convertPointFromPage(page, p);
            const QPointF inView = e.view.convertPointFromPage(page, p);
            EXPECT_NEAR(onCanvas.x(), inView.x() - viewportOrigin.x(), 1e-6);
            EXPECT_NEAR(onCanvas.y(), inView.y() - viewportOrigin.y(), 1e-6);
        }
    }
    // A press on the turned page lands on that page's point, in every space.
    const QPointF pagePoint(200, 500);
    const QPointF at = e.canvas->convertPointFromPage(1, pagePoint);
    QMouseEvent press(QEvent::MouseButtonPress, at, e.interaction->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(e.interaction, &press);
    // Asserted rather than expected, because the next line indexes the first press.
    ASSERT_EQ(e.tool.presses.size(), 1u);
    const ToolMouse& m = e.tool.presses[0];
    EXPECT_EQ(m.pageIndex, 1);
    EXPECT_EQ(m.page.rotation, 90);
    EXPECT_NEAR(m.pdfPoint.x(), 200, 1e-6);
    EXPECT_NEAR(m.pdfPoint.y(), 500, 1e-6);
    EXPECT_NEAR(m.canvasPoint.x(), at.x(), 1e-6);
    EXPECT_NEAR(m.viewPoint.x(), at.x() + viewportOrigin.x(), 1e-6);
    EXPECT_NEAR(m.viewPoint.y(), at.y() + viewportOrigin.y(), 1e-6);
}

TEST(PageViewGeometry, WheelScrollsThePagesUnlessCtrlIsHeld)
{
    Editor e;
    const QPointF before = e.view.scrollOrigin();
    // The pixel delta is empty, so scrolling has to come from the angle delta: -240 is two wheel
    // notches of 120, downwards.
    QWheelEvent down(QPointF(100, 100), e.interaction->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -240),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(e.interaction, &down);
    EXPECT_GT(e.view.scrollOrigin().y(), before.y());

    int zooms = 0;
    e.interaction->onCommandScroll = [&](QWheelEvent*) { ++zooms; };
    // Taken after the first scroll, so the Ctrl wheel is compared with the position just reached:
    // the event must go to the closure and leave the pages where they are.
    const QPointF scrolled = e.view.scrollOrigin();
    QWheelEvent zoom(QPointF(100, 100), e.interaction->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -240),
                     Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(e.interaction, &zoom);
    EXPECT_EQ(zooms, 1);
    EXPECT_EQ(e.view.scrollOrigin(), scrolled);
}

TEST(PageViewGeometry, ObservationEndsWithItsToken)
{
    Editor e;
    int calls = 0;
    // The registration lasts as long as this token is held; dropping it ends the callbacks.
    auto token = e.pages->observe([&] { ++calls; });
    e.view.setScaleFactor(1.5);
    // One scale change may notify more than once, so the test asks for at least one call and later
    // compares with the count seen so far.
    EXPECT_GT(calls, 0);
    const int seen = calls;
    token.reset();
    e.view.setScaleFactor(0.5);
    EXPECT_EQ(calls, seen);

    // Once the view is gone the adapter answers without pages.
    PageViewGeometry orphan(nullptr);
    EXPECT_EQ(orphan.pageCount(), 0);
    EXPECT_FALSE(orphan.pageForPoint(QPointF(1, 1), true));
    EXPECT_FALSE(orphan.observe([] {}));
}
