/*
 * Drives a TextEditToolController through its public calls, over PDFs built in memory and a fake
 * page geometry, and checks what it outlines, opens and hands back. A test wires a delegate that
 * supplies the host view and the document, activates a mode, then feeds in presses carrying page
 * and view coordinates. Results are read from the overlay's rectangles and flash message, from the
 * open text or image editor, and from the commits the delegate records. Where a page holds a scan,
 * a stub recogniser is set before activation, because activating the tool is what starts
 * recognition.
 */
#include "pageedit/InlineBarButton.h"
#include "pageedit/InlineEditStyleBar.h"
#include "pageedit/InlineTextEditor.h"
#include "pageedit/TextEditOverlayView.h"
#include "pageedit/TextEditToolController.h"
#include "model/AnnotationStore.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"
#include "tools/controllers/ToolContext.h"

#include "../tools/support/FakePageGeometry.h"
#include "support/PdfFixtureBuilder.h"
#include "support/EventWait.h"

#include <QCoreApplication>
#include <atomic>
#include <QDoubleSpinBox>
#include <QThread>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

// One page with a single 14-point line, shown at zoom 1.5, with a controller ready but not yet
// activated. The delegate's lambdas capture this, so a fixture has to stay where it was
// constructed: a copied or moved one would leave them pointing at the old object.
struct ToolFixture {
    ToolFixture()
    {
        FixturePage page;
        page.lines = {QStringLiteral("Quarterly report draft")};
        page.fontSize = 14;
        document = PdfDocument::openData(PdfFixtureBuilder().addPage(page).build()).value();
        geometry = std::make_shared<FakePageGeometry>(
            std::vector<PageGeometry>{PageGeometry{document.page(0).cropBox(), 0}}, 1.5);
        context = std::make_unique<ToolContext>(std::make_shared<AnnotationStore>(), geometry, nullptr);
        host.resize(1000, 1300);
        TextEditToolControllerDelegate delegate;
        delegate.hostView = [this]() -> QWidget* { return &host; };
        // Reads the member at call time, so a test can assign a new document to the fixture and
        // then tell the tool about it.
        delegate.document = [this] { return document; };
        // Commits are only recorded, never written into the document, so the same block can be
        // clicked and opened again after a commit.
        delegate.commitTextEdits = [this](const PageTextBlock& block, const TextEditCommitResult& result) {
            commits.push_back({block, result});
        };
        tool = std::make_unique<TextEditToolController>(*context, delegate);
    }

    // Fills in both coordinates of one press: the page point, which decides what is hit, and the
    // matching view point, from which drags are measured.
    ToolMouse pressAt(QPointF pagePoint) const
    {
        ToolMouse mouse;
        mouse.pageIndex = 0;
        mouse.pdfPoint = pagePoint;
        mouse.viewPoint = geometry->convertPointFromPage(0, pagePoint);
        mouse.event.clickCount = 1;
        mouse.event.button = Qt::LeftButton;
        return mouse;
    }

    PdfDocument document;
    std::shared_ptr<FakePageGeometry> geometry;
    std::unique_ptr<ToolContext> context;
    QWidget host;
    std::vector<std::pair<PageTextBlock, TextEditCommitResult>> commits;
    // Declared last so that it is destroyed first: the controller holds a reference to the context
    // and calls back into the host, document and commits above.
    std::unique_ptr<TextEditToolController> tool;
};

} // namespace

TEST(TextEditToolController, outlinesBlocksAndOpensTheEditorOnTheClickedOne)
{
    ToolFixture f;
    f.tool->activate(TextEditToolController::Mode::editText);
    ASSERT_TRUE(f.tool->isActive());
    ASSERT_TRUE(f.tool->overlay());
    ASSERT_EQ(f.tool->overlay()->blockRects().size(), 1);
    // Held as a copy, because it is compared with the commit after the editor has come and gone.
    const PageTextBlock block = f.tool->blocksForPage(0).first();
    // The outline sits where the page view shows the block.
    EXPECT_EQ(f.tool->overlay()->blockRects()[0], f.geometry->pageToViewTransform(0).mapRect(block.pageRect));
    EXPECT_TRUE(f.tool->overlay()->visibleFlash());

    // A click beside the text opens nothing.
    f.tool->mouseDown(f.pressAt(QPointF(block.pageRect.right() + 40, block.pageRect.center().y())));
    EXPECT_FALSE(f.tool->textEditor());

    f.tool->mouseDown(f.pressAt(block.pageRect.center()));
    InlineTextEditor* editor = f.tool->textEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->textView()->toPlainText(), "Quarterly report draft");
    // At the view's zoom: 14 points shown at 1.5.
    EXPECT_EQ(editor->textView()->font().pixelSize(), 21);

    // The outer spaces are there to be trimmed: the commit below has to carry "Final report"
    // without them.
    editor->textView()->setPlainText(QStringLiteral("  Final report  "));
    // The pointer is used again right after this call, so committing must not delete the editor on
    // the spot.
    editor->commit();
    editor->commit(); // delivered once
    ASSERT_EQ(f.commits.size(), 1u);
    ASSERT_TRUE(f.commits[0].second.attributedText);
    EXPECT_EQ(f.commits[0].second.attributedText->string(), "Final report");
    // The box keeps its top edge, left edge and width; its height is fitted to the text.
    const QRectF frame = f.commits[0].second.pageFrame;
    EXPECT_DOUBLE_EQ(frame.left(), block.pageRect.left());
    EXPECT_DOUBLE_EQ(frame.width(), block.pageRect.width());
    EXPECT_DOUBLE_EQ(frame.bottom(), block.pageRect.bottom());
    EXPECT_GE(frame.height(), 20);
    // The block that was opened comes back with the result, its line rectangles unchanged, so the
    // receiver knows which lines the new text stands for.
    EXPECT_EQ(f.commits[0].first.lineRects, block.lineRects);
}

TEST(TextEditToolController, cancelAndDeactivationCommitNothingButDoneAlwaysDelivers)
{
    ToolFixture f;
    f.tool->activate(TextEditToolController::Mode::editText);
    const QPointF inside = f.tool->blocksForPage(0).first().pageRect.center();

    f.tool->mouseDown(f.pressAt(inside));
    ASSERT_TRUE(f.tool->textEditor());
    f.tool->textEditor()->textView()->setPlainText(QStringLiteral("changed"));
    // The key goes to the controller, not to the text view; true means that it was used up, here
    // to close the editor.
    EXPECT_TRUE(f.tool->keyDown(ToolKeyEvent{Qt::Key_Escape}));
    EXPECT_FALSE(f.tool->textEditor());

    // Done on unchanged text still hands the text over.
    f.tool->mouseDown(f.pressAt(inside));
    f.tool->textEditor()->commit();
    // A count of one also shows that the Escape above delivered nothing, since its commit would
    // have been recorded here too.
    ASSERT_EQ(f.commits.size(), 1u);
    ASSERT_TRUE(f.commits[0].second.attributedText);
    EXPECT_EQ(f.commits[0].second.attributedText->string(), "Quarterly report draft");

    // Leaving the tool discards an open editor.
    f.tool->mouseDown(f.pressAt(inside));
    f.tool->textEditor()->textView()->setPlainText(QStringLiteral("changed"));
    f.tool->deactivate();
    EXPECT_FALSE(f.tool->isActive());
    EXPECT_EQ(f.commits.size(), 1u);
    // The overlay object outlives deactivation and is only hidden, so it can still be asked.
    EXPECT_FALSE(f.tool->overlay()->isVisible());

    // Inactive, clicks do nothing.
    f.tool->mouseDown(f.pressAt(inside));
    EXPECT_FALSE(f.tool->textEditor());
}

TEST(TextEditToolController, followsTheViewAndRereadsAfterADocumentChange)
{
    ToolFixture f;
    f.tool->activate(TextEditToolController::Mode::editText);
    // Taken by value before the zoom changes, since the overlay's own rectangle is about to move.
    const QRectF before = f.tool->overlay()->blockRects()[0];
    // The zoom goes from 1.5 to 3, which doubles the width in the view. The controller is not told
    // by the test: it has to pick the change up from the geometry.
    f.geometry->setScaleFactor(3);
    EXPECT_DOUBLE_EQ(f.tool->overlay()->blockRects()[0].width(), before.width() * 2);

    FixturePage page;
    // The three empty lines leave a gap wide enough for the two words to be read as separate
    // blocks.
    page.lines = {QStringLiteral("One"), QString(), QString(), QString(), QStringLiteral("Two")};
    f.document = PdfDocument::openData(PdfFixtureBuilder().addPage(page).build()).value();
    // Swapping the document is not noticed by itself; this call makes the tool drop the blocks it
    // has read and read the new page.
    f.tool->documentDidChange();
    EXPECT_EQ(f.tool->overlay()->blockRects().size(), 2);
}

TEST(TextEditToolController, theStyleBarRestylesTheTextAndDeletesIt)
{
    ToolFixture f;
    f.tool->activate(TextEditToolController::Mode::editText);
    const QPointF inside = f.tool->blocksForPage(0).first().pageRect.center();

    f.tool->mouseDown(f.pressAt(inside));
    InlineEditStyleBar* bar = f.tool->textEditor()->styleBar();
    ASSERT_TRUE(bar);
    // The label counts in page points, so it says 14 although the editor draws the text at 14 ×
    // 1.5 = 21.
    EXPECT_EQ(bar->sizeLabel()->text(), "14");
    // Each click adds one point: 14 + 6 = 20.
    for (int i = 0; i < 6; ++i)
        bar->plusButton()->click();
    bar->boldButton()->click();
    EXPECT_EQ(bar->sizeLabel()->text(), "20");
    // Shown at the view's zoom at once.
    EXPECT_DOUBLE_EQ(f.tool->textEditor()->currentText().runs.first().font.pointSizeF(), 30);
    // Same words, new style: still an edit.
    bar->onDone();
    ASSERT_EQ(f.commits.size(), 1u);
    ASSERT_TRUE(f.commits[0].second.attributedText);
    const AttributedText& restyled = *f.commits[0].second.attributedText;
    // A single run shows that size and weight were applied to the whole text, not to a part of it.
    ASSERT_EQ(restyled.runs.size(), 1);
    EXPECT_DOUBLE_EQ(restyled.runs.first().font.pointSizeF(), 20);
    EXPECT_TRUE(restyled.runs.first().font.bold());
    EXPECT_EQ(restyled.string(), "Quarterly report draft");

    f.tool->mouseDown(f.pressAt(inside));
    f.tool->textEditor()->styleBar()->onDelete();
    ASSERT_EQ(f.commits.size(), 2u);
    // A commit without text is how a deletion is told apart from an edit.
    EXPECT_FALSE(f.commits[1].second.attributedText);
    EXPECT_FALSE(f.tool->textEditor());
}

TEST(TextEditToolController, scannedPagesShowRecognisedBlocksWhenTheResultArrives)
{
    QImage scan(60, 80, QImage::Format_RGB32);
    scan.fill(Qt::white);
    FixturePage page;
    page.size = QSizeF(300, 400);
    page.image = scan;
    const PdfDocument document = PdfDocument::openData(PdfFixtureBuilder().addPage(page).build()).value();
    auto geometry = std::make_shared<FakePageGeometry>(std::vector<PageGeometry>{PageGeometry{document.page(0).cropBox(), 0}});
    ToolContext context(std::make_shared<AnnotationStore>(), geometry, nullptr);
    QWidget host;
    host.resize(600, 600);
    TextEditToolControllerDelegate delegate;
    delegate.hostView = [&host]() -> QWidget* { return &host; };
    delegate.document = [document] { return document; };
    TextEditToolController tool(context, delegate);
    int recognitions = 0;
    // Stands in for real recognition and counts its calls. It has to be in place before
    // activate(), which already asks for the page to be recognised.
    tool.ocr().setRecognizer([&recognitions](const PdfPage&) {
        ++recognitions;
        PageOCRService::PageResult result;
        // The line covers x from 40 to 190 and y from 300 to 316 in page space, so the point (100,
        // 308) used below falls in its middle height.
        result.lines = {{QRectF(40, 300, 150, 16), QStringLiteral("Scanned invoice"), 0.95f}};
        result.pageImage = QImage(300, 400, QImage::Format_RGB32);
        result.pageImage.fill(QColor(250, 248, 240));
        result.cropBox = QRectF(0, 0, 300, 400);
        // Turns page space into image rows by y' = 400 - y, as images count downwards: the line's
        // top at 316 lands on row 84, its foot at 300 on row 100.
        result.pageToImage = QTransform(1, 0, 0, -1, 0, 400);
        return result;
    });
    auto waitForRecognition = [&tool] {
        // A new recognition may be queued, not yet in flight: wait for its blocks too.
        test::waitFor([&] { return !tool.ocr().isInFlight(0) && !tool.overlay()->blockRects().isEmpty(); });
        // Lets events that are still posted run, so the checks that follow see the state after
        // them.
        QCoreApplication::processEvents();
    };

    tool.activate(TextEditToolController::Mode::editText);
    // Nothing to outline until recognition has run; the user is told it runs.
    EXPECT_TRUE(tool.overlay()->blockRects().isEmpty());
    EXPECT_EQ(tool.overlay()->visibleFlash(), Strings::textEditOCRRunning());
    waitForRecognition();
    ASSERT_EQ(tool.overlay()->blockRects().size(), 1);
    const std::optional<PageTextBlock> block = tool.blockAt(0, QPointF(100, 308));
    ASSERT_TRUE(block);
    EXPECT_EQ(block->text, "Scanned invoice");
    EXPECT_TRUE(block->isScanned);
    // Only the presence of a background colour is checked, not its value; a scanned block needs
    // one to paint over the picture's words.
    ASSERT_TRUE(block->backgroundColor);

    // A result that arrives after the document changed belongs to the old one.
    tool.documentDidChange();
    // Read after the first change, so the comparison below measures the second change alone.
    const int generation = tool.ocrGeneration();
    tool.documentDidChange();
    EXPECT_GT(tool.ocrGeneration(), generation);
    waitForRecognition();
    EXPECT_EQ(tool.overlay()->blockRects().size(), 1);
    // A lower bound, because two changes in quick succession may share one recognition or get one
    // each; at least one must follow the first result.
    EXPECT_GE(recognitions, 2);
}

TEST(TextEditToolController, aPageFilledByAPictureIsAScanWhoseInvisibleTextLayerIsPaintedOver)
{
    // A scan with a text layer has text, yet is still a scan: the picture
    // shows the words, so its invisible text is painted over and the page is
    // recognised. Text the page really paints stays text to cut out.
    QImage picture(300, 400, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // "3 Tr" sets PDF text render mode 3, which neither fills nor strokes: the words can be
    // extracted from the page but leave no mark on it.
    const QByteArray invisibleLayer = "BT /F1 14 Tf 3 Tr 72 300 Td (Invisible layer words) Tj ET\n";
    const struct {
        const char* name;
        bool picture;
        QStringList visibleLines;
        QByteArray extra;
        // Separate from the flag below, as the two can differ: painted words over a page-sized
        // picture stay ordinary text, yet the page is still recognised for what the picture may
        // hold.
        bool scannedBlock;
        bool recognised;
    } cases[] = {
        {"a text layer over a page-sized picture", true, {}, invisibleLayer, true, true},
        {"painted text over a page-sized picture", true, {QStringLiteral("Painted words")}, {}, false, true},
        {"painted text without a picture", false, {QStringLiteral("Painted words")}, {}, false, false},
    };
    for (const auto& c : cases) {
        FixturePage page;
        page.size = QSizeF(300, 400);
        if (c.picture)
            page.image = picture;
        page.lines = c.visibleLines;
        page.fontSize = 14;
        page.extraContent = c.extra;
        const QByteArray bytes = PdfFixtureBuilder().addPage(page).build();
        const PdfDocument document = PdfDocument::openData(bytes).value();
        auto geometry =
            std::make_shared<FakePageGeometry>(std::vector<PageGeometry>{PageGeometry{document.page(0).cropBox(), 0}});
        ToolContext context(std::make_shared<AnnotationStore>(), geometry, nullptr);
        QWidget host;
        host.resize(600, 600);
        TextEditToolControllerDelegate delegate;
        delegate.hostView = [&host]() -> QWidget* { return &host; };
        delegate.document = [document] { return document; };
        delegate.documentBytes = [bytes] { return bytes; };
        TextEditToolController tool(context, delegate);
        std::atomic<int> recognitions{0};
        tool.ocr().setRecognizer([&recognitions](const PdfPage&) {
            ++recognitions;
            // An empty result adds no blocks, so the single block found in each case comes from
            // the page's own text.
            return PageOCRService::PageResult{};
        });
        tool.activate(TextEditToolController::Mode::editText);
        // Asked straight after activation, so text that the page itself carries must be there
        // without waiting for recognition.
        const QList<PageTextBlock> blocks = tool.blocksForPage(0);
        ASSERT_EQ(blocks.size(), 1) << c.name;
        EXPECT_EQ(blocks[0].isScanned, c.scannedBlock) << c.name;
        EXPECT_EQ(blocks[0].backgroundColor.has_value(), c.scannedBlock) << c.name;
        // A new recognition may be queued, not yet in flight: wait for its blocks too.
        test::waitFor([&] { return !tool.ocr().isInFlight(0) && !tool.overlay()->blockRects().isEmpty(); });
        EXPECT_EQ(recognitions > 0, c.recognised) << c.name;
        tool.deactivate();
    }
}

TEST(TextEditToolController, aHeldPressOnEmptySpaceStartsANewBlockAndADragCancelsIt)
{
    ToolFixture f;
    f.tool->activate(TextEditToolController::Mode::editText);
    const QPointF empty(300, 300);
    struct Case {
        const char* name;
        QPointF dragBy; // view points
        bool opens;
    };
    // The tolerance is 6 view points in a straight line and includes the limit itself: a wobble of
    // (3, 4) is 5 long and holds, (6, 0) still holds, and 6.1 cancels.
    const Case cases[] = {
        {"held still", {0, 0}, true},
        {"wobble within the tolerance", {3, 4}, true},
        {"exactly at the tolerance", {6, 0}, true},
        {"just past the tolerance", {0, -6.1}, false},
        {"dragged away", {30, 0}, false},
    };
    for (const Case& c : cases) {
        ToolMouse press = f.pressAt(empty);
        f.tool->mouseDown(press);
        ASSERT_TRUE(f.tool->isHolding()) << c.name;
        ToolMouse drag = press;
        // Only the view point moves while the page point stays, so the drag is judged on screen
        // distance, whatever the zoom.
        drag.viewPoint += c.dragBy;
        f.tool->mouseDragged(drag);
        // The hold is fired by hand instead of waiting for its timer, and only if the drag has
        // left it alive.
        if (f.tool->isHolding())
            f.tool->holdFired();
        InlineTextEditor* editor = f.tool->textEditor();
        EXPECT_EQ(editor != nullptr, c.opens) << c.name;
        if (editor) {
            EXPECT_TRUE(editor->textView()->toPlainText().isEmpty());
            // In page space topLeft() is the corner with the smallest y, the lower left as seen.
            // The new box therefore starts at the press's x and reaches down to 21 points below
            // it, 300 - 279.
            EXPECT_EQ(editor->block().pageRect.topLeft(), QPointF(300, 279)) << c.name;
            // No line rectangles, since a new block has no existing lines to replace.
            EXPECT_TRUE(editor->block().lineRects.isEmpty());
            // Closes the editor so that the next case starts without one; a press is ignored while
            // an editor is open.
            f.tool->keyDown(ToolKeyEvent{Qt::Key_Escape});
        }
    }
    // Released before the hold: no editor, and a hint on how to add text.
    f.tool->overlay()->flash(QString());
    f.tool->mouseDown(f.pressAt(empty));
    f.tool->mouseUp(f.pressAt(empty));
    EXPECT_FALSE(f.tool->isHolding());
    EXPECT_FALSE(f.tool->textEditor());
    EXPECT_EQ(f.tool->overlay()->visibleFlash(), Strings::textEditHintHoldToAdd());
    // Released after a drag cancelled the hold: silence.
    f.tool->overlay()->flash(QString());
    ToolMouse press = f.pressAt(empty);
    f.tool->mouseDown(press);
    // 20 view points is well past the tolerance of 6, so the drag ends the hold and the release
    // has no hint to give.
    press.viewPoint += QPointF(20, 0);
    f.tool->mouseDragged(press);
    f.tool->mouseUp(press);
    EXPECT_NE(f.tool->overlay()->visibleFlash(), Strings::textEditHintHoldToAdd());
}

TEST(TextEditToolController, theSmallestImageUnderTheClickIsChosen)
{
    auto located = [](QRectF rect) {
        PDFImageEditEngine::LocatedImage image;
        image.rect = rect;
        return image;
    };
    // By index, the areas are 10000, 400, 400 and 100. At (15, 15) the first three are hit; the
    // two of 400 tie for smallest and the earlier one, index 1, wins.
    const std::vector<PDFImageEditEngine::LocatedImage> images = {
        located({0, 0, 100, 100}), located({10, 10, 20, 20}), located({10, 10, 20, 20}), located({200, 200, 10, 10})};
    struct Case {
        const char* name;
        QPointF point;
        // An exclusive limit: with 400, an image of 20 × 20 is already passed over, while one of
        // 10 × 10 stays. INFINITY lets all sizes through.
        double maxArea;
        // The index into the list, or nothing when no image is hit.
        std::optional<size_t> expected;
    };
    const Case cases[] = {
        {"the smaller of two, the first of equals", {15, 15}, INFINITY, 1},
        {"only the large one", {5, 5}, INFINITY, 0},
        {"2 points outside still hits", {-2, 50}, INFINITY, 0},
        {"further outside misses", {-2.5, 50}, INFINITY, std::nullopt},
        {"images of the skipped size are passed over", {15, 15}, 400, std::nullopt},
        {"a small one under the limit stays", {205, 205}, 400, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextEditToolController::imageAt(images, c.point, c.maxArea), c.expected) << c.name;
}

TEST(TextEditToolController, aClickOpensTheBlockOrImageItHitsAndIsIgnoredWhileAnEditorIsOpen)
{
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    FixturePage page;
    page.lines = {QStringLiteral("Quarterly report draft")};
    page.fontSize = 14;
    page.image = red;
    // Far smaller than the page, so this picture counts as an image on a text page and does not
    // turn the page into a scan.
    page.imageRect = QRectF(300, 100, 100, 80);
    const QByteArray bytes = PdfFixtureBuilder().addPage(page).build();
    const PdfDocument document = PdfDocument::openData(bytes).value();
    auto geometry = std::make_shared<FakePageGeometry>(
        std::vector<PageGeometry>{PageGeometry{document.page(0).cropBox(), 0}}, 1.5);
    ToolContext context(std::make_shared<AnnotationStore>(), geometry, nullptr);
    QWidget host;
    host.resize(1000, 1300);
    TextEditToolControllerDelegate delegate;
    delegate.hostView = [&host]() -> QWidget* { return &host; };
    delegate.document = [document] { return document; };
    delegate.documentBytes = [bytes] { return bytes; };
    TextEditToolController tool(context, delegate);
    tool.activate(TextEditToolController::Mode::editText);
    // The image is outlined in text mode too.
    EXPECT_EQ(tool.overlay()->imageRects().size(), 1);
    // Both rectangles are read once up front, because the cases place their points relative to the
    // edges found, not to fixed numbers.
    const QRectF block = tool.blocksForPage(0).first().pageRect;
    const QRectF image = tool.imagesForPage(0).front().rect;

    // The outcome of a press before its release; hold means that no editor has opened but the wait
    // for a new block has begun.
    enum class Opens { text, image, hold, nothing };
    using Mode = TextEditToolController::Mode;
    struct Case {
        const char* name;
        Mode mode;
        QPointF point;
        Opens opens;
    };
    // The reach around a target is in page points and includes its limit: 4 for a text block, so
    // 4.5 misses, and 2 for an image, so 2.5 misses. A miss in text mode starts a hold, in image
    // mode it does nothing.
    const Case cases[] = {
        {"on the block", Mode::editText, block.center(), Opens::text},
        {"4 points left of the block", Mode::editText, {block.left() - 4, block.center().y()}, Opens::text},
        {"4.5 points left of the block", Mode::editText, {block.left() - 4.5, block.center().y()}, Opens::hold},
        {"an image in text mode", Mode::editText, {image.left() - 2, image.center().y()}, Opens::image},
        {"just beside the image", Mode::editText, {image.left() - 2.5, image.center().y()}, Opens::hold},
        {"an image in image mode", Mode::editImage, image.center(), Opens::image},
        {"text in image mode", Mode::editImage, block.center(), Opens::nothing},
        {"empty space in image mode", Mode::editImage, {50, 50}, Opens::nothing},
    };
    for (const Case& c : cases) {
        tool.activate(c.mode);
        // Comes after activate(), so that a message shown on activation is wiped as well.
        tool.overlay()->flash(QString());
        ToolMouse press;
        press.pdfPoint = c.point;
        press.viewPoint = geometry->convertPointFromPage(0, c.point);
        tool.mouseDown(press);
        EXPECT_EQ(tool.textEditor() != nullptr, c.opens == Opens::text) << c.name;
        EXPECT_EQ(tool.imageEditor() != nullptr, c.opens == Opens::image) << c.name;
        EXPECT_EQ(tool.isHolding(), c.opens == Opens::hold) << c.name;
        // Ends a hold that is still running, so it cannot carry over into the next case.
        tool.mouseUp(press);
        if (c.opens == Opens::nothing) {
            EXPECT_NE(tool.overlay()->visibleFlash(), Strings::textEditHintHoldToAdd()) << c.name;
        }
        if (c.opens == Opens::text) {
            // An existing block opens with its whole text selected.
            EXPECT_EQ(tool.textEditor()->textView()->textCursor().selectedText(), "Quarterly report draft") << c.name;
            // Further clicks, even on an image, leave the open editor alone.
            ToolMouse onImage;
            onImage.pdfPoint = image.center();
            tool.mouseDown(onImage);
            EXPECT_TRUE(tool.textEditor()) << c.name;
            EXPECT_FALSE(tool.imageEditor()) << c.name;
        }
        if (c.opens == Opens::image) {
            ToolMouse onBlock;
            onBlock.pdfPoint = block.center();
            tool.mouseDown(onBlock);
            EXPECT_TRUE(tool.imageEditor()) << c.name;
            EXPECT_FALSE(tool.textEditor()) << c.name;
        }
        // Closes whichever editor the case opened; the next press would otherwise be ignored.
        tool.keyDown(ToolKeyEvent{Qt::Key_Escape});
    }
}

TEST(TextEditToolController, onAScanTheWholePagePictureIsNotAnImageAndATurnedScanRefusesNewText)
{
    QImage scan(120, 160, QImage::Format_RGB32);
    scan.fill(Qt::white);
    for (int rotation : {0, 90}) {
        FixturePage page;
        page.size = QSizeF(300, 400);
        page.image = scan;
        page.rotate = rotation;
        const QByteArray bytes = PdfFixtureBuilder().addPage(page).build();
        const PdfDocument document = PdfDocument::openData(bytes).value();
        // The geometry is given the same rotation as the page, as the two describe one page and
        // must agree.
        auto geometry = std::make_shared<FakePageGeometry>(
            std::vector<PageGeometry>{PageGeometry{document.page(0).cropBox(), rotation}});
        ToolContext context(std::make_shared<AnnotationStore>(), geometry, nullptr);
        QWidget host;
        host.resize(600, 600);
        TextEditToolControllerDelegate delegate;
        delegate.hostView = [&host]() -> QWidget* { return &host; };
        delegate.document = [document] { return document; };
        delegate.documentBytes = [bytes] { return bytes; };
        TextEditToolController tool(context, delegate);
        // With no recognised lines there is no text block under the press, so the outcome depends
        // on the picture and the rotation alone.
        tool.ocr().setRecognizer([](const PdfPage&) { return PageOCRService::PageResult{}; });
        tool.activate(TextEditToolController::Mode::editText);
        // The picture is still listed as an image; it is the click in text mode that passes over
        // it.
        ASSERT_EQ(tool.imagesForPage(0).size(), 1u) << rotation;
        tool.overlay()->flash(QString());
        ToolMouse press;
        // The middle of the 300 × 400 page, well inside the picture.
        press.pdfPoint = QPointF(150, 200);
        tool.mouseDown(press);
        EXPECT_FALSE(tool.imageEditor()) << rotation;
        // Upright, the press counts as one on empty space and may start a new block; turned by 90
        // degrees it is refused at once with a message.
        EXPECT_EQ(tool.isHolding(), rotation == 0) << rotation;
        if (rotation != 0) {
            EXPECT_EQ(tool.overlay()->visibleFlash(), Strings::textEditRotatedUnsupported());
        }
        tool.mouseUp(press);
        // The same picture is an image in image mode.
        tool.activate(TextEditToolController::Mode::editImage);
        // The same press now opens the picture, also on the turned page: the refusal concerns new
        // text only.
        tool.mouseDown(press);
        EXPECT_TRUE(tool.imageEditor()) << rotation;
        tool.keyDown(ToolKeyEvent{Qt::Key_Escape});
    }
}
