#include "pageedit/InlineBarButton.h"
#include "pageedit/InlineEditStyleBar.h"
#include "pageedit/InlineTextEditor.h"
#include "pageedit/TextEditOverlayView.h"
#include "pageedit/TextEditToolController.h"
#include "model/AnnotationStore.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"
#include "tools/ToolContext.h"

#include "../tools/support/FakePageGeometry.h"
#include "support/PdfFixtureBuilder.h"

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QThread>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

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
        delegate.document = [this] { return document; };
        delegate.commitTextEdits = [this](const PageTextBlock& block, const TextEditCommitResult& result) {
            commits.push_back({block, result});
        };
        tool = std::make_unique<TextEditToolController>(*context, delegate);
    }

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

    editor->textView()->setPlainText(QStringLiteral("  Final report  "));
    editor->commit();
    editor->commit(); // delivered once
    ASSERT_EQ(f.commits.size(), 1u);
    EXPECT_EQ(f.commits[0].second.text, "Final report");
    // The box keeps its top edge, left edge and width; its height is fitted to the text.
    const QRectF frame = f.commits[0].second.pageFrame;
    EXPECT_DOUBLE_EQ(frame.left(), block.pageRect.left());
    EXPECT_DOUBLE_EQ(frame.width(), block.pageRect.width());
    EXPECT_DOUBLE_EQ(frame.bottom(), block.pageRect.bottom());
    EXPECT_GE(frame.height(), 20);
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
    EXPECT_TRUE(f.tool->keyDown(ToolKeyEvent{Qt::Key_Escape}));
    EXPECT_FALSE(f.tool->textEditor());

    // Done on unchanged text still hands the text over.
    f.tool->mouseDown(f.pressAt(inside));
    f.tool->textEditor()->commit();
    ASSERT_EQ(f.commits.size(), 1u);
    EXPECT_EQ(f.commits[0].second.text, "Quarterly report draft");

    // Leaving the tool discards an open editor.
    f.tool->mouseDown(f.pressAt(inside));
    f.tool->textEditor()->textView()->setPlainText(QStringLiteral("changed"));
    f.tool->deactivate();
    EXPECT_FALSE(f.tool->isActive());
    EXPECT_EQ(f.commits.size(), 1u);
    EXPECT_FALSE(f.tool->overlay()->isVisible());

    // Inactive, clicks do nothing.
    f.tool->mouseDown(f.pressAt(inside));
    EXPECT_FALSE(f.tool->textEditor());
}

TEST(TextEditToolController, followsTheViewAndRereadsAfterADocumentChange)
{
    ToolFixture f;
    f.tool->activate(TextEditToolController::Mode::editText);
    const QRectF before = f.tool->overlay()->blockRects()[0];
    f.geometry->setScaleFactor(3);
    EXPECT_DOUBLE_EQ(f.tool->overlay()->blockRects()[0].width(), before.width() * 2);

    FixturePage page;
    page.lines = {QStringLiteral("One"), QString(), QString(), QString(), QStringLiteral("Two")};
    f.document = PdfDocument::openData(PdfFixtureBuilder().addPage(page).build()).value();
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
    EXPECT_EQ(bar->sizeLabel()->text(), "14");
    for (int i = 0; i < 6; ++i)
        bar->plusButton()->click();
    bar->boldButton()->click();
    EXPECT_EQ(bar->sizeLabel()->text(), "20");
    // Shown at the view's zoom at once.
    EXPECT_DOUBLE_EQ(f.tool->textEditor()->currentText().runs.first().font.pointSizeF(), 30);
    // Same words, new style: still an edit.
    bar->onDone();
    ASSERT_EQ(f.commits.size(), 1u);
    EXPECT_DOUBLE_EQ(f.commits[0].second.font.pointSizeF(), 20);
    EXPECT_TRUE(f.commits[0].second.font.bold());
    EXPECT_EQ(f.commits[0].second.text, "Quarterly report draft");

    f.tool->mouseDown(f.pressAt(inside));
    f.tool->textEditor()->styleBar()->onDelete();
    ASSERT_EQ(f.commits.size(), 2u);
    EXPECT_FALSE(f.commits[1].second.text);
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
    tool.ocr().setRecognizer([&recognitions](const PdfPage&) {
        ++recognitions;
        PageOCRService::PageResult result;
        result.lines = {{QRectF(40, 300, 150, 16), QStringLiteral("Scanned invoice"), 0.95f}};
        result.pageImage = QImage(300, 400, QImage::Format_RGB32);
        result.pageImage.fill(QColor(250, 248, 240));
        result.cropBox = QRectF(0, 0, 300, 400);
        result.pageToImage = QTransform(1, 0, 0, -1, 0, 400);
        return result;
    });
    auto waitForRecognition = [&tool] {
        for (int i = 0; i < 500 && tool.ocr().isInFlight(0); ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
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
    ASSERT_TRUE(block->backgroundColor);

    // A result that arrives after the document changed belongs to the old one.
    tool.documentDidChange();
    const int generation = tool.ocrGeneration();
    tool.documentDidChange();
    EXPECT_GT(tool.ocrGeneration(), generation);
    waitForRecognition();
    EXPECT_EQ(tool.overlay()->blockRects().size(), 1);
    EXPECT_GE(recognitions, 2);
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
    const Case cases[] = {
        {"held still", {0, 0}, true},
        {"wobble within the tolerance", {3, 0}, true},
        {"dragged away", {5, 0}, false},
    };
    for (const Case& c : cases) {
        ToolMouse press = f.pressAt(empty);
        f.tool->mouseDown(press);
        ASSERT_TRUE(f.tool->isHolding()) << c.name;
        ToolMouse drag = press;
        drag.viewPoint += c.dragBy;
        f.tool->mouseDragged(drag);
        if (f.tool->isHolding())
            f.tool->holdFired();
        InlineTextEditor* editor = f.tool->textEditor();
        EXPECT_EQ(editor != nullptr, c.opens) << c.name;
        if (editor) {
            EXPECT_TRUE(editor->textView()->toPlainText().isEmpty());
            EXPECT_EQ(editor->block().pageRect.topLeft(), QPointF(300, 279)) << c.name;
            EXPECT_TRUE(editor->block().lineRects.isEmpty());
            f.tool->keyDown(ToolKeyEvent{Qt::Key_Escape});
        }
    }
    // Released before the hold: nothing.
    f.tool->mouseDown(f.pressAt(empty));
    f.tool->mouseUp(f.pressAt(empty));
    EXPECT_FALSE(f.tool->isHolding());
    EXPECT_FALSE(f.tool->textEditor());
}
