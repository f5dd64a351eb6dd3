/*
 * Tests the editor that is laid over a block of page text, from opening through styling, moving
 * and resizing to the final commit. Text is scaled up by the zoom when it is loaded and scaled
 * back when it is committed, whereas the box is kept in page space and mapped to the view on each
 * layout. The editor ends once, through a commit, a delete or a cancel, and later calls do
 * nothing. The fixture makes the setup calls in the order they need and records what the callbacks
 * deliver.
 */
#include "pageedit/InlineBarButton.h"
#include "pageedit/InlineEditFrameView.h"
#include "pageedit/InlineEditMaskView.h"
#include "pageedit/InlineEditStyleBar.h"
#include "pageedit/InlineTextEditor.h"
#include "pageedit/TextEditCommit.h"

#include "../tools/support/FakePageGeometry.h"

#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

using namespace davu;
using namespace davu::test;

namespace {

QFont textEditorFont(double size, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

// One line of 12-point text, then 18-point bold red, on a 400 × 300 page.
PageTextBlock textEditorBlock()
{
    PageTextBlock block;
    // Page space has y up: the box reaches from 200 to its upper edge at 220, which is the edge
    // that stays put when the text grows.
    block.pageRect = QRectF(100, 200, 120, 20);
    block.lineRects = {QRectF(100, 202, 120, 16)};
    block.attributedText.append(TextRun{QStringLiteral("Plain "), textEditorFont(12), Qt::black});
    block.attributedText.append(TextRun{QStringLiteral("Loud"), textEditorFont(18, true), QColor(200, 0, 0)});
    block.attributedText.lineSpacing = 3;
    block.text = block.attributedText.string();
    block.font = textEditorFont(12);
    block.color = Qt::black;
    return block;
}

// One line of 10-point text: shorter than the 20-point minimum box at any zoom.
PageTextBlock smallTextEditorBlock()
{
    PageTextBlock block = textEditorBlock();
    // Drops the line spacing along with the runs; the line rectangle of the first block is kept.
    block.attributedText = {};
    block.attributedText.append(TextRun{QStringLiteral("Small"), textEditorFont(10), Qt::black});
    block.text = block.attributedText.string();
    block.font = textEditorFont(10);
    return block;
}

// An editor ready for use in a host widget, with its outcomes collected. The callbacks hold a
// pointer to the fixture, so it must not be copied or moved.
struct EditorFixture {
    explicit EditorFixture(double scale, PageTextBlock block = textEditorBlock(), bool isNew = false)
    {
        host.resize(1000, 800);
        geometry = std::make_shared<FakePageGeometry>(std::vector<PageGeometry>{PageGeometry{QRectF(0, 0, 400, 300), 0}},
                                                      scale);
        // The host is the Qt parent and deletes the editor, so the plain pointer below needs no
        // delete.
        editor = new InlineTextEditor(block, PdfPage(), isNew, &host, geometry);
        editor->installChrome(block);
        editor->loadBlockText(block);
        editor->fitHeight(false);
        editor->onCommit = [this](const InlineTextEditor::CommitResult& r) { commits.push_back(r); };
        editor->onCancel = [this] { ++cancels; };
    }

    // Replaces the whole content, which also drops the runs and their styles.
    void setText(const QString& text) { editor->textView()->setPlainText(text); }

    QWidget host;
    // Shared with the editor, so a test can change the scale here and have the open editor follow
    // at its next layout.
    std::shared_ptr<FakePageGeometry> geometry;
    InlineTextEditor* editor = nullptr;
    std::vector<InlineTextEditor::CommitResult> commits;
    int cancels = 0;
};

} // namespace

TEST(InlineTextEditor, runsShowAtTheViewZoomAndCommitAtPageSize)
{
    for (double scale : {1.0, 2.0, 0.5}) {
        EditorFixture f(scale);
        // The text as the view holds it: at scale 2 the runs are 24 and 36 points high and the
        // line spacing is 6.
        const AttributedText shown = f.editor->currentText();
        ASSERT_EQ(shown.runs.size(), 2) << scale;
        EXPECT_NEAR(shown.runs[0].font.pointSizeF(), 12 * scale, 0.01) << scale;
        EXPECT_NEAR(shown.runs[1].font.pointSizeF(), 18 * scale, 0.01) << scale;
        EXPECT_NEAR(*shown.lineSpacing, 3 * scale, 0.01) << scale;
        // The bar shows page points.
        EXPECT_EQ(f.editor->styleBar()->sizeLabel()->text(), "12") << scale;

        f.editor->commit();
        ASSERT_EQ(f.commits.size(), 1u);
        // The scale has to be taken out of every run and of the spacing. Otherwise each edit at
        // another zoom than 1 would change the text's size on the page.
        const AttributedText& committed = *f.commits[0].attributedText;
        ASSERT_EQ(committed.runs.size(), 2);
        EXPECT_EQ(committed.string(), "Plain Loud");
        EXPECT_NEAR(committed.runs[0].font.pointSizeF(), 12, 0.01) << scale;
        EXPECT_NEAR(committed.runs[1].font.pointSizeF(), 18, 0.01) << scale;
        EXPECT_TRUE(committed.runs[1].font.bold());
        EXPECT_EQ(committed.runs[1].color, QColor(200, 0, 0));
        EXPECT_NEAR(*committed.lineSpacing, 3, 0.01) << scale;
    }
}

TEST(InlineTextEditor, doneDeleteAndCancelEndTheEditOnce)
{
    enum class Act { done, remove, cancel };
    // A commit without text stands for removal, so emptying a block and deleting it give the same
    // result. A new block left empty has nothing to remove and counts as cancelled. Trimming
    // touches only the ends: the line break and the space before "there" stay.
    const struct {
        const char* name;
        bool isNew;
        std::optional<QString> typed;
        Act act;
        int commits;
        std::optional<QString> text;
        int cancels;
    } cases[] = {
        {"unchanged block", false, std::nullopt, Act::done, 1, QStringLiteral("Plain Loud"), 0},
        {"trimmed", false, QStringLiteral("  Hi\n there \n\n"), Act::done, 1, QStringLiteral("Hi\n there"), 0},
        {"emptied block", false, QStringLiteral(" \n  "), Act::done, 1, std::nullopt, 0},
        {"new block left empty", true, std::nullopt, Act::done, 0, std::nullopt, 1},
        {"new block typed", true, QStringLiteral("New words"), Act::done, 1, QStringLiteral("New words"), 0},
        {"delete", false, std::nullopt, Act::remove, 1, std::nullopt, 0},
        {"delete a new block", true, std::nullopt, Act::remove, 1, std::nullopt, 0},
        {"cancel", false, QStringLiteral("changed"), Act::cancel, 0, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        PageTextBlock block = textEditorBlock();
        // A new block covers nothing on the page, so it has no line rectangles and gets no masks.
        if (c.isNew) {
            block.lineRects.clear();
            block.attributedText = {};
            block.text.clear();
        }
        EditorFixture f(1.5, block, c.isNew);
        EXPECT_EQ(f.editor->maskViews().size(), c.isNew ? 0u : 1u) << c.name;
        if (c.typed)
            f.setText(*c.typed);
        // Ends the edit twice by the same route; the expected counts stay at one.
        for (int twice = 0; twice < 2; ++twice) {
            switch (c.act) {
            case Act::done: f.editor->commit(); break;
            case Act::remove: f.editor->deleteBlock(); break;
            case Act::cancel: f.editor->cancel(); break;
            }
        }
        f.editor->deleteBlock(); // after the end: nothing more
        EXPECT_EQ(int(f.commits.size()), c.commits) << c.name;
        EXPECT_EQ(f.cancels, c.cancels) << c.name;
        EXPECT_FALSE(f.editor->isVisible()) << c.name;
        EXPECT_FALSE(f.editor->textView()->document()->isUndoAvailable()) << c.name;
        if (!f.commits.empty()) {
            const auto& r = f.commits[0];
            // Comparing optionals keeps "no text" apart from an empty string, which would count as
            // a failure here.
            EXPECT_EQ(r.attributedText ? std::optional<QString>(r.attributedText->string()) : std::nullopt, c.text)
                << c.name;
            EXPECT_EQ(r.pageFrame, f.editor->pageFrame()) << c.name;
        }
    }
}

TEST(InlineTextEditor, resizingKeepsMinimumSizesAndStopsAtThePageEdges)
{
    // Zoom 2; the box sits at (100, 200) 120 × 20 page points, its top at y 220.
    const struct {
        const char* name;
        EditFrameHandle handle;
        QPointF delta; // view points
        QRectF frame;  // page space
    } cases[] = {
        {"narrowed from the right", EditFrameHandle::e, {-1000, 0}, {100, 200, 40, 20}},
        {"narrowed from the left", EditFrameHandle::w, {1000, 0}, {180, 200, 40, 20}},
        {"widened past the page", EditFrameHandle::e, {1000, 0}, {100, 200, 302, 20}},
        {"flattened from the top", EditFrameHandle::n, {0, 1000}, {100, 200, 120, 20}},
        {"pulled down from the bottom", EditFrameHandle::s, {0, 100}, {100, 150, 120, 70}},
        {"pulled up past the page", EditFrameHandle::n, {0, -1000}, {100, 200, 120, 102}},
        {"corner", EditFrameHandle::se, {-1000, -1000}, {100, 200, 40, 20}},
    };
    for (const auto& c : cases) {
        EditorFixture f(2, smallTextEditorBlock());
        // The text must not have stretched the box on opening, or the expected frames would depend
        // on font metrics and not on the handle alone.
        ASSERT_EQ(f.editor->pageFrame(), QRectF(100, 200, 120, 20));
        f.editor->resizeBox(c.handle, c.delta);
        const QRectF got = f.editor->pageFrame();
        EXPECT_NEAR(got.left(), c.frame.left(), 0.01) << c.name;
        EXPECT_NEAR(got.top(), c.frame.top(), 0.01) << c.name;
        EXPECT_NEAR(got.width(), c.frame.width(), 0.01) << c.name;
        EXPECT_NEAR(got.height(), c.frame.height(), 0.01) << c.name;
    }
}

TEST(InlineTextEditor, movingStopsFourViewPointsBeyondThePage)
{
    // View deltas have y down. Far up and left, the box's top stops at 302, so its origin is 302 -
    // 20 = 282; far right, x stops at 402 - 120 = 282. The small move of 20, -40 is 10 right and
    // 20 up on the page.
    const struct {
        QPointF delta;
        QPointF origin; // page space: left, bottom
    } cases[] = {{{-10000, -10000}, {-2, 282}}, {{10000, 10000}, {282, -2}}, {{20, -40}, {110, 220}}};
    for (const auto& c : cases) {
        EditorFixture f(2, smallTextEditorBlock());
        f.editor->moveBox(c.delta);
        // With y up, QRectF's topLeft is the lower left corner on the page.
        EXPECT_EQ(f.editor->pageFrame().topLeft(), c.origin) << c.delta.x();
        EXPECT_EQ(f.editor->pageFrame().size(), QSizeF(120, 20));
    }
}

TEST(InlineTextEditor, theBoxFollowsItsTextAndAHandSetHeight)
{
    EditorFixture f(1, smallTextEditorBlock());
    // QRectF's bottom is the larger y and so the upper edge on the page.
    const double top = f.editor->pageFrame().bottom();
    f.setText(QStringLiteral("one\ntwo\nthree\nfour\nfive"));
    const QRectF grown = f.editor->pageFrame();
    EXPECT_GT(grown.height(), 50);
    EXPECT_DOUBLE_EQ(grown.bottom(), top); // the top edge stays on the page
    f.setText(QStringLiteral("one"));
    // Without a height set by hand the box shrinks again with its text, down to the minimum of 20.
    EXPECT_DOUBLE_EQ(f.editor->pageFrame().height(), 20);

    // Dragging the lower edge by 30 at scale 1 makes 20 into 50, and that height is now remembered
    // as a lower limit.
    f.editor->resizeBox(EditFrameHandle::s, QPointF(0, 30));
    EXPECT_DOUBLE_EQ(f.editor->pageFrame().height(), 50);
    EXPECT_EQ(f.editor->manualHeightPage(), 50);
    f.setText(QStringLiteral("x"));
    // The one short line would fit in 20; the height set by hand keeps the box at 50.
    EXPECT_DOUBLE_EQ(f.editor->pageFrame().height(), 50);
    EXPECT_DOUBLE_EQ(f.editor->pageFrame().bottom(), top);

    // The chrome follows: box at the page frame, the bar above it, the ring around it.
    const QRectF box = f.geometry->pageToViewTransform(0).mapRect(f.editor->pageFrame());
    EXPECT_EQ(f.editor->box()->geometry(), box.toRect());
    EXPECT_LT(f.editor->styleBar()->geometry().bottom(), box.top());
    EXPECT_EQ(*f.editor->frameView()->ring(), box.adjusted(-2.5, -2.5, 2.5, 2.5));
    // Stacking, bottom to top: masks, box, frame, bar.
    const QObjectList order = f.editor->children();
    // Qt paints sibling widgets in the order of the parent's child list, so a later index lies on
    // top. The masks have to be under the box, or they would hide the text being edited.
    EXPECT_LT(order.indexOf(f.editor->maskViews()[0]), order.indexOf(f.editor->box()));
    EXPECT_LT(order.indexOf(f.editor->box()), order.indexOf(f.editor->frameView()));
    EXPECT_LT(order.indexOf(f.editor->frameView()), order.indexOf(f.editor->styleBar()));
}

TEST(InlineTextEditor, styleActionsFollowTheFirstCharacterOfTheTarget)
{
    EditorFixture f(2);
    // textCursor returns a copy: moving it has no effect on the view until setTextCursor hands it
    // back.
    QTextCursor cursor = f.editor->textView()->textCursor();
    // Halves the sizes, since the view holds them at zoom 2, so the checks below read in page
    // points.
    auto runs = [&f] { return scaleAttributedText(f.editor->currentText(), 0.5).runs; };

    // A caret: the whole text; the first character is not bold, so all turns bold.
    cursor.setPosition(3);
    f.editor->textView()->setTextCursor(cursor);
    f.editor->toggleTrait(InlineEditTextView::Trait::bold);
    for (const TextRun& run : runs())
        EXPECT_TRUE(run.font.bold()) << run.text.toStdString();
    EXPECT_TRUE(f.editor->styleBar()->boldButton()->isOn());

    // A selection starting on bold text loses bold, the rest stays.
    cursor.setPosition(0);
    // Selects "Plain" without the space after it. Its first letter is bold by now, so the toggle
    // turns bold off, and the run is split at the end of the selection.
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    f.editor->textView()->setTextCursor(cursor);
    f.editor->toggleTrait(InlineEditTextView::Trait::bold);
    EXPECT_FALSE(runs().first().font.bold());
    EXPECT_EQ(runs().first().text, "Plain");
    EXPECT_TRUE(runs().last().font.bold());

    // Size steps in page points, never below 6; the label shows page points.
    cursor.clearSelection();
    f.editor->textView()->setTextCursor(cursor);
    // Twenty steps would take 12 and 18 points below zero, so both runs have to end at the limit
    // of 6.
    for (int i = 0; i < 20; ++i)
        f.editor->applySizeStep(-1);
    for (const TextRun& run : runs())
        EXPECT_NEAR(run.font.pointSizeF(), 6, 0.01);
    f.editor->applySizeStep(1);
    EXPECT_NEAR(runs().first().font.pointSizeF(), 7, 0.01);
    EXPECT_EQ(f.editor->styleBar()->sizeLabel()->text(), "7");

    f.editor->applyColor(QColor(0, 0, 255));
    for (const TextRun& run : runs())
        EXPECT_EQ(run.color, QColor(0, 0, 255));
}

TEST(InlineTextEditor, theBarShowsHalfPointSizesRounded)
{
    PageTextBlock block = textEditorBlock();
    block.attributedText.runs[0].font.setPointSizeF(10.5);
    // At zoom 2 the view holds this run at 21 points; the bar has to divide before it rounds.
    EditorFixture f(2, block);
    EXPECT_EQ(f.editor->styleBar()->sizeLabel()->text(), "11");
    // A new, empty block shows its typing style: the block's font.
    block.lineRects.clear();
    block.attributedText = {};
    block.text.clear();
    block.font = textEditorFont(9);
    EditorFixture empty(2, block, true);
    EXPECT_EQ(empty.editor->styleBar()->sizeLabel()->text(), "9");
    // The view's size is corrected for the screen's resolution, so that one point at zoom 1 covers
    // one pixel. 9 points at zoom 2 need 18 pixels, which at 96 dpi is a font size of 13.5.
    EXPECT_NEAR(empty.editor->textView()->currentCharFormat().fontPointSize() * empty.editor->logicalDpiY() / 72.0,
                18, 0.01);
}

TEST(InlineTextEditor, zoomingMovesTheBoxButCommitsWithTheOpeningScale)
{
    EditorFixture f(2);
    const QRect before = f.editor->box()->geometry();
    f.geometry->scale = 3;
    // The new scale reaches the box only through this call.
    f.editor->updateLayout();
    const QRect after = f.editor->box()->geometry();
    EXPECT_NEAR(after.width(), before.width() * 1.5, 1);
    EXPECT_NEAR(f.editor->currentText().runs.first().font.pointSizeF(), 24, 0.01); // unchanged
    f.editor->commit();
    // The text was scaled by 2 on opening and must be divided by 2 again. With the current zoom of
    // 3 the 24 points would be saved as 8.
    EXPECT_NEAR(f.commits.at(0).attributedText->runs.first().font.pointSizeF(), 12, 0.01);
}

namespace {

// Where a document's lines start, after the first; -1 between paragraphs.
QList<int> lineStarts(const QTextDocument& document)
{
    QList<int> starts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            starts << -1;
        const QTextLayout* layout = block.layout();
        // Begins at 1, as a paragraph's first line always starts at its beginning. Positions count
        // from the start of the document, and a paragraph laid out in three lines adds two of
        // them.
        for (int i = 1; layout && i < layout->lineCount(); ++i)
            starts << block.position() + layout->lineAt(i).textStart();
    }
    return starts;
}

} // namespace

// The screen draws fonts in whole pixels (11 points at 150% come out 17
// pixels high, not 16.5), the page in exact points; the box still breaks
// its lines where the saved text will break them.
TEST(InlineTextEditor, theBoxWrapsWhereTheSavedTextWraps)
{
    const QString paragraph = QStringLiteral(
        "The quick brown fox jumps over the lazy dog while the committee considers whether the annual report "
        "should include illustrations, footnotes and a glossary of terms that readers might find unfamiliar.");
    struct Case {
        double points;
        double width;
        double scale;
    };
    // Two lists without any breaks are equal too, so the cases that really wrap are counted to
    // keep the comparison from passing on nothing.
    int wrapped = 0;
    for (const Case& c : {Case{11, 233, 1.5}, Case{11, 300, 0.75}, Case{10, 180, 1.25}, Case{10, 300, 1.25},
                          Case{9, 233, 1.5}, Case{11, 180, 1}, Case{12, 233, 2}}) {
        SCOPED_TRACE(testing::Message() << c.points << " pt in " << c.width << " pt at " << c.scale);
        PageTextBlock block = textEditorBlock();
        block.pageRect = QRectF(20, 150, c.width, 60);
        block.attributedText = {};
        block.attributedText.append(TextRun{paragraph, textEditorFont(c.points), Qt::black});
        block.text = paragraph;
        block.font = textEditorFont(c.points);
        EditorFixture f(c.scale, block);
        // Read before the commit, while the edit is still open.
        const QList<int> shown = lineStarts(*f.editor->textView()->document());
        f.editor->commit();
        ASSERT_EQ(f.commits.size(), 1u);
        // Goes through the same step that turns a commit into the text to be saved, so the
        // comparison is with the layout of that document and not with a copy made for the test.
        const auto request = makeTextEditRequest(block, f.commits[0]);
        ASSERT_TRUE(request && request->patchText);
        EXPECT_EQ(shown, lineStarts(*request->patchText));
        // More than one entry in this single paragraph means at least three lines.
        wrapped += shown.size() > 1;
    }
    EXPECT_GT(wrapped, 0) << "the paragraph wraps";
}
