/*
 * Runs a free-text editor through whole edits on a fake page and checks how each one ends and what
 * box it hands back. Most tests build a stored box, open it through a fixture that records
 * outcomes and counts draft changes, drive the editor by its methods, child views or sent events,
 * then read the draft, the shown rectangle or the recorded outcome. The drag arithmetic is also
 * checked on its own, without an editor. Two coordinate systems meet here: stored bounds are in
 * page points with y up, while drags and layer rectangles have y down and grow with the scale.
 */
#include "pageedit/FreeTextInlineEditor.h"
#include "pageedit/InlineEditFrameView.h"
#include "pageedit/InlineEditPaintView.h"
#include "pageedit/InlineEditStyleBar.h"

#include "../tools/support/FakePageGeometry.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTextEdit>
#include <QWidget>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

namespace {

using Editor = FreeTextInlineEditor;
using Phase = FreeTextInlineEditor::DragPhase;

// Flattens the editor's outcome variant into plain values, so that a table row can name the ending
// it expects. The value none means that no outcome was delivered.
enum class Ends { commit, cancelled, remove, none };

// Reads only the last outcome. Whatever is neither a commit nor a delete counts as cancelled.
Ends endOf(const std::vector<Editor::Outcome>& outcomes)
{
    // Must come first, because back() on an empty vector is undefined.
    if (outcomes.empty())
        return Ends::none;
    if (std::holds_alternative<Editor::Commit>(outcomes.back()))
        return Ends::commit;
    return std::holds_alternative<Editor::Delete>(outcomes.back()) ? Ends::remove : Ends::cancelled;
}

// The bounds are in page space, so bounds.bottom() is the upper edge of the box.
FreeTextAnnotation storedBox(QRectF bounds, const QString& text, bool autoSize)
{
    FreeTextAnnotation box;
    // Assigns only the base part of the annotation. The fields of the free-text type itself keep
    // their defaults until they are set below.
    static_cast<AnnotationBase&>(box) = AnnotationBase::fresh(0, bounds);
    box.text = text;
    box.fontSize = 12;
    box.fontName = QStringLiteral("Helvetica");
    box.autoSize = autoSize;
    return box;
}

// One upright page of 612 x 792 points shown at `scale` in a host without a page-view widget.
struct FreeTextFixture {
    // The callbacks installed by open() capture this fixture, so it has to stay in place and
    // outlive the editor.
    explicit FreeTextFixture(double scale = 1)
        : geometry(std::make_shared<FakePageGeometry>(
              std::vector<PageGeometry>{PageGeometry{QRectF(0, 0, 612, 792), 0}}, scale))
    {
        // Large enough for the whole page at scale 2, which takes 1224 x 1584.
        host.resize(1400, 1700);
    }

    // Opens an editor on the box and begins the edit. The fixture keeps just a plain pointer, and
    // the tests delete the editor themselves before the fixture goes away.
    Editor* open(const FreeTextAnnotation& box, bool isNew, std::optional<QPointF> tap = std::nullopt,
                 bool withView = true)
    {
        // Left empty when withView is false, so the editor finds no page geometry to lock when it
        // begins.
        std::weak_ptr<PageGeometryProvider> view;
        if (withView)
            view = geometry;
        editor = new Editor(box, isNew, view, &host, tap);
        // Both callbacks are in place before begin(), so nothing reported from the start of the
        // edit on is missed.
        editor->onFinish = [this](const Editor::Outcome& o) { outcomes.push_back(o); };
        editor->onDraftChanged = [this] { ++draftChanges; };
        editor->begin();
        return editor;
    }

    std::shared_ptr<FakePageGeometry> geometry;
    QWidget host;
    Editor* editor = nullptr;
    // A list rather than a single value, so that an ending delivered twice shows up as a size of
    // 2.
    std::vector<Editor::Outcome> outcomes;
    int draftChanges = 0;
};

} // namespace

// Each row opens the same stored text, replaces it if asked, ends the edit in its own way and
// compares the single outcome. New boxes start with that text too, so the empty ones become empty
// only through the typed value.
TEST(FreeTextInlineEditor, howAnEditEnds)
{
    // High enough for one 12-point line, so the untouched row has no growth that could turn it
    // into a commit.
    const QRectF fixedRoomy(100, 500, 200, 60);
    struct Case {
        const char* name;
        bool isNew;
        bool shown; // begin had a page view
        QString typed; // replaces the text; "=" keeps it
        std::function<void(Editor&)> end;
        Ends expected;
    };
    const auto finish = [](Editor& e) { e.finish(); };
    const Case cases[] = {
        {"new and left empty", true, true, "", finish, Ends::cancelled},
        {"new with only spaces and line breaks", true, true, "  \n \n", finish, Ends::cancelled},
        {"new with text", true, true, "Approved", finish, Ends::commit},
        {"existing emptied", false, true, " \n", finish, Ends::remove},
        {"existing untouched", false, true, "=", finish, Ends::cancelled},
        {"existing with only trailing spaces added", false, true, "Paid in full  ", finish, Ends::commit},
        {"existing, bold toggled twice", false, true, "=",
         [](Editor& e) {
             // The second update puts the stored weight back. The draft then equals the stored box
             // again, so the expected ending is a cancel although two changes were made.
             e.updateDraft([](FreeTextAnnotation& d) { d.fontWeight = FontWeight::bold; });
             e.updateDraft([](FreeTextAnnotation& d) { d.fontWeight = FontWeight::regular; });
             e.finish();
         },
         Ends::cancelled},
        {"style bar's delete on a new box", true, true, "Draft", [](Editor& e) { e.styleBar()->onDelete(); },
         Ends::cancelled},
        {"style bar's delete on an existing box", false, true, "=", [](Editor& e) { e.styleBar()->onDelete(); },
         Ends::remove},
        {"Escape drops the typing", false, true, "Changed",
         [](Editor& e) {
             // Sent to the text view rather than to the editor, as that is where the key arrives
             // while someone is typing.
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(e.textView(), &escape);
         },
         Ends::cancelled},
        {"Ctrl+Return keeps it", false, true, "Changed",
         [](Editor& e) {
             QKeyEvent done(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
             QApplication::sendEvent(e.textView(), &done);
         },
         Ends::commit},
        {"a press on the page beside the box keeps it", false, true, "Changed",
         [](Editor& e) {
             // Goes to the editor itself, in its own coordinates. The event also needs the global
             // position, hence the mapping.
             QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), e.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(&e, &press);
         },
         Ends::commit},
        // Nothing was ever shown: the stored box must survive whatever ends the edit.
        {"never shown, then finished", false, false, "=", finish, Ends::cancelled},
        {"never shown, then deleted", false, false, "=", [](Editor& e) { e.deleteBox(); }, Ends::cancelled},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each row, so the outcome count starts at zero.
        FreeTextFixture f;
        Editor* e = f.open(storedBox(fixedRoomy, QStringLiteral("Paid in full"), false), c.isNew, std::nullopt, c.shown);
        // The rows that are never shown use "=", so the text view is not touched when there was no
        // page view.
        if (c.typed != "=")
            e->textView()->setPlainText(c.typed);
        c.end(*e);
        // A second ending delivers nothing more.
        e->finish();
        e->cancel();
        // Has to be an ASSERT, because the first element is read below.
        ASSERT_EQ(f.outcomes.size(), 1u) << c.name;
        EXPECT_EQ(endOf(f.outcomes), c.expected) << c.name;
        // Null for the other endings. Every row that expects a commit types a text of its own, so
        // the comparison never meets the "=" marker. "Paid in full" with two trailing spaces must
        // come back with both.
        if (const auto* commit = std::get_if<Editor::Commit>(&f.outcomes[0])) {
            // The committed text is not trimmed.
            EXPECT_EQ(commit->box.text, c.typed) << c.name;
        }
        delete e;
    }
}

// Compares the rectangle on show just before the end with the bounds in the commit, so that the
// box does not jump when the edit closes.
TEST(FreeTextInlineEditor, theCommittedBoxIsTheBoxAsShown)
{
    struct Case {
        const char* name;
        QRectF bounds;
        bool autoSize;
        QString typed;
        bool grows;
    };
    const Case cases[] = {
        {"fixed box too low for its text grows down from its top", {100, 500, 200, 12}, false, "Line one", true},
        {"fixed box with room keeps its height", {100, 500, 200, 80}, false, "Line one", false},
        {"auto-sized box fits its typed text", {100, 500, 30, 80}, true, "A somewhat longer line", false},
    };
    for (const Case& c : cases) {
        FreeTextFixture f;
        // The stored text "x" differs from every typed text, so finishing gives a commit in each
        // row.
        Editor* e = f.open(storedBox(c.bounds, QStringLiteral("x"), c.autoSize), false);
        e->textView()->setPlainText(c.typed);
        // Taken before finish(), while the edit is still running.
        const QRectF shown = e->shown();
        e->finish();
        ASSERT_EQ(endOf(f.outcomes), Ends::commit) << c.name;
        const QRectF committed = std::get<Editor::Commit>(f.outcomes[0]).box.bounds;
        EXPECT_EQ(committed, shown) << c.name;
        // Page space is y up: bottom() is the top edge.
        EXPECT_NEAR(committed.bottom(), c.bounds.bottom(), 0.01) << c.name;
        if (!c.autoSize) {
            EXPECT_EQ(committed.height() > c.bounds.height(), c.grows) << c.name;
            // A fixed box is as high as the larger of its stored height and what its text needs at
            // its width of 200. The box 80 high stays at 80, and the one 12 high takes the needed
            // height.
            EXPECT_NEAR(committed.height(), std::max(c.bounds.height(), Editor::neededHeight(e->draft(), 200)), 0.01)
                << c.name;
        } else {
            // The stored width of 30 is too narrow for the typed line, so fitting the text has to
            // widen the box.
            EXPECT_GT(committed.width(), c.bounds.width()) << c.name;
        }
        delete e;
    }
    // An existing auto-sized box keeps its stored bounds until it is typed into.
    FreeTextFixture f;
    Editor* e = f.open(storedBox(QRectF(100, 500, 30, 80), QStringLiteral("Stored"), true), false);
    EXPECT_EQ(e->shown(), QRectF(100, 500, 30, 80));
    delete e;
}

// Calls the two static helpers directly, so no editor or fixture is needed.
TEST(FreeTextInlineEditor, dragEdgesStayOnThePageAndAboveTheMinimum)
{
    // Layer coordinates, y down.
    const QRectF page(0, 0, 600, 800);
    // Its right edge is at 300 and its lower edge at 150; the expected values below follow from
    // these.
    const QRectF box(100, 100, 200, 50);
    struct Case {
        const char* name;
        EditFrameHandle handle;
        QPointF delta;
        QRectF expected;
    };
    // Only the edges named by the handle move, so the 9 in the first row is ignored. Pulling e by
    // -400 would give a width of -200, which is held at 16. Pulling it by 900 would put the edge
    // at 1200, which is held at the page's 600 and leaves a width of 500.
    const Case cases[] = {
        {"e widens", EditFrameHandle::e, {30, 9}, {100, 100, 230, 50}},
        {"e stops 16 wide", EditFrameHandle::e, {-400, 0}, {100, 100, 16, 50}},
        {"e stops at the page", EditFrameHandle::e, {900, 0}, {100, 100, 500, 50}},
        {"w stops at the page", EditFrameHandle::w, {-300, 0}, {0, 100, 300, 50}},
        {"s stops 4 high", EditFrameHandle::s, {0, -200}, {100, 100, 200, 4}},
        {"n keeps the bottom", EditFrameHandle::n, {0, -30}, {100, 70, 200, 80}},
        {"nw stops at the page corner", EditFrameHandle::nw, {-500, -500}, {0, 0, 300, 150}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Editor::draggedEdges(box, c.handle, c.delta, page), c.expected) << c.name;
    // A move keeps the size and limits the position: left 1100 is held at 600 - 200 = 400, and top
    // -900 at 0.
    EXPECT_EQ(Editor::movedWithinPage(box, {1000, -1000}, page), QRectF(400, 0, 200, 50));
    // A box wider than the page cannot fit. Its right-hand limit would be 600 - 700 = -100, yet
    // the left edge is expected at 0, so the left limit wins.
    EXPECT_EQ(Editor::movedWithinPage(QRectF(10, 10, 700, 50), {30, 0}, page), QRectF(0, 10, 700, 50));
}

// Runs one complete drag per row and checks the height against what the text needs at the new
// width, and which edge stayed in place.
TEST(FreeTextInlineEditor, resizingFollowsTheTextAndFixesTheBox)
{
    struct Case {
        const char* name;
        EditFrameHandle handle;
        QPointF delta;      // view points at scale 2
        double extraHeight; // over what the text needs
        bool heightIsNeed;  // after the drag the box is exactly as high as its text
        bool keepsTop;
    };
    // At scale 2 a view distance counts half on the page: -200 narrows the box from 240 to 140
    // points, and 40 makes it 20 points higher. A box that starts exactly as high as its text
    // follows the text when its width changes, while one with 20 points to spare does not.
    const Case cases[] = {
        {"e on a hugging box keeps hugging", EditFrameHandle::e, {-200, 0}, 0, true, true},
        {"e on a taller box keeps its height", EditFrameHandle::e, {-200, 0}, 20, false, true},
        {"s keeps the top edge", EditFrameHandle::s, {0, 40}, 0, false, true},
        {"n keeps the bottom edge", EditFrameHandle::n, {0, -40}, 0, false, false},
        {"s cannot make it lower than its text", EditFrameHandle::s, {0, -300}, 0, true, true},
    };
    for (const Case& c : cases) {
        FreeTextFixture f(2);
        FreeTextAnnotation box = storedBox(QRectF(100, 500, 240, 10), QStringLiteral("Three words here and more"),
                                           false);
        // Replaces the placeholder height of 10. The text and font are already set, and the
        // measurement depends on them.
        box.bounds.setHeight(Editor::neededHeight(box, 240) + c.extraHeight);
        // Comes after setHeight, which moves bottom(). This puts the upper edge back at 520 and
        // keeps the new height.
        box.bounds.moveBottom(520);
        Editor* e = f.open(box, false);
        const QRectF before = e->shown();
        e->resizeBox(c.handle, {}, Phase::began);
        e->resizeBox(c.handle, c.delta, Phase::changed);
        // Nothing is reported while the drag is running; the one change is counted when it ends.
        EXPECT_EQ(f.draftChanges, 0) << c.name;
        // Passes a zero delta, yet the box must keep the size it got from the changed phase.
        e->resizeBox(c.handle, {}, Phase::ended);
        EXPECT_EQ(f.draftChanges, 1) << c.name;
        const QRectF after = e->draft().bounds;
        EXPECT_FALSE(e->draft().autoSize) << c.name;
        // Measured again at the width after the drag, since a narrower box may wrap its text into
        // more lines.
        const double need = Editor::neededHeight(e->draft(), after.width());
        if (c.heightIsNeed)
            EXPECT_NEAR(after.height(), need, 0.01) << c.name;
        else
            EXPECT_GT(after.height(), need + 1) << c.name;
        // In page space bottom() is the upper edge and top() the lower one, so dragging n must
        // leave top() alone.
        if (c.keepsTop)
            EXPECT_NEAR(after.bottom(), before.bottom(), 0.01) << c.name;
        else
            EXPECT_NEAR(after.top(), before.top(), 0.01) << c.name;
        delete e;
    }
    // A move keeps a self-sizing box self-sizing, on the page.
    FreeTextFixture f(2);
    Editor* e = f.open(storedBox(QRectF(100, 500, 120, 20), QStringLiteral("Move me"), true), false);
    e->moveBox({}, Phase::began);
    e->moveBox({-1000, 20}, Phase::changed); // 500 points left at scale 2, 10 down
    e->moveBox({}, Phase::ended);
    EXPECT_TRUE(e->draft().autoSize);
    // 100 - 500 would be -400, so the page's left edge holds the box at 0.
    EXPECT_DOUBLE_EQ(e->draft().bounds.left(), 0);
    // The upper edge started at 500 + 20 = 520, and 20 view points down are 10 on the page.
    EXPECT_NEAR(e->draft().bounds.bottom(), 510, 0.01);
    EXPECT_EQ(f.draftChanges, 1);
    delete e;
}

// The tap is in page space. The box covers x from 100 to 400 and y from 500 to 540, so (106, 520)
// lies inside, 6 points from its left edge, and (500, 300) lies outside. For a new box the same
// inside point is expected to have no effect, and the caret goes to the end.
TEST(FreeTextInlineEditor, theCaretGoesWhereTheBoxWasClicked)
{
    const FreeTextAnnotation box = storedBox(QRectF(100, 500, 300, 40), QStringLiteral("Alpha Beta Gamma"), false);
    struct Case {
        const char* name;
        bool isNew;
        std::optional<QPointF> tap;
        bool atEnd;
    };
    const Case cases[] = {
        {"a click inside, near the start", false, QPointF(106, 520), false},
        {"a click far outside", false, QPointF(500, 300), true},
        {"opened without a click", false, std::nullopt, true},
        {"a new box", true, QPointF(106, 520), true},
    };
    for (const Case& c : cases) {
        FreeTextFixture f;
        Editor* e = f.open(box, c.isNew, c.tap);
        const int position = e->textView()->textCursor().position();
        EXPECT_FALSE(e->textView()->textCursor().hasSelection()) << c.name;
        if (c.atEnd)
            EXPECT_EQ(position, box.text.size()) << c.name;
        else
            EXPECT_LT(position, 4) << c.name;
        delete e;
    }
}

TEST(FreeTextInlineEditor, theInspectorsChangesReachTheDraftAndTheViewFollowsTheZoom)
{
    FreeTextFixture f(1);
    Editor* e = f.open(storedBox(QRectF(100, 500, 200, 60), QStringLiteral("Styled"), false), false);
    EXPECT_EQ(e->textView()->font().pixelSize(), 12);
    e->updateDraft([](FreeTextAnnotation& d) {
        d.fontSize = 20;
        d.borderColor = QStringLiteral("#FF0000");
    });
    // One update counts once, although it sets two fields.
    EXPECT_EQ(f.draftChanges, 1);
    EXPECT_DOUBLE_EQ(e->draft().fontSize, 20);
    // The editor is not called here; it has to pick up the new scale from the geometry. The font
    // of 20 then shows as 40 pixels, and the width of 200 as about 400.
    f.geometry->setScaleFactor(2);
    // Shown at the zoom; stored at page size.
    EXPECT_EQ(e->textView()->font().pixelSize(), 40);
    EXPECT_DOUBLE_EQ(e->draft().fontSize, 20);
    EXPECT_NEAR(e->shownInLayer().width(), 400, 0.5);
    // The border is previewed where the box is.
    f.host.show();
    const QImage shot = e->grab().toImage();
    const QRectF v = e->shownInLayer();
    // The middle of the box's upper edge, where the previewed border runs.
    const QColor edge = shot.pixelColor(int(v.center().x()), int(v.top()));
    // Loose limits instead of pure red, since drawing can blend the edge with what lies around it.
    EXPECT_GT(edge.red(), 150);
    EXPECT_LT(edge.green(), 120);
    e->finish();
    ASSERT_EQ(endOf(f.outcomes), Ends::commit);
    // After the end, late changes do nothing.
    e->updateDraft([](FreeTextAnnotation& d) { d.fontSize = 30; });
    // The editor still exists after its end, so this checks that a later zoom change brings
    // neither an outcome nor a draft change.
    f.geometry->setScaleFactor(3);
    EXPECT_EQ(f.outcomes.size(), 1u);
    EXPECT_EQ(f.draftChanges, 1);
    delete e;
}

// Calls the bar's callbacks directly, without clicking its controls, and checks the draft that
// results.
TEST(FreeTextInlineEditor, theStyleBarsPicksChangeTheDraftWithinTheirLimits)
{
    struct Case {
        const char* name;
        double fontSize;
        std::function<void(InlineEditStyleBar&)> pick;
        std::function<bool(const FreeTextAnnotation&)> holds;
    };
    // The size stays between 8 and 72. For 12.5 plus one the result must be 14; cutting off the
    // fraction would give 13.
    const Case cases[] = {
        {"plus at 72 stays 72", 72, [](InlineEditStyleBar& b) { b.onSizeStep(1); },
         [](const FreeTextAnnotation& d) { return d.fontSize == 72; }},
        {"minus at 8 stays 8", 8, [](InlineEditStyleBar& b) { b.onSizeStep(-1); },
         [](const FreeTextAnnotation& d) { return d.fontSize == 8; }},
        {"12.5 plus one rounds away from zero", 12.5, [](InlineEditStyleBar& b) { b.onSizeStep(1); },
         [](const FreeTextAnnotation& d) { return d.fontSize == 14; }},
        {"bold", 12, [](InlineEditStyleBar& b) { b.onBold(); },
         [](const FreeTextAnnotation& d) { return d.fontWeight == FontWeight::bold && !d.isItalic; }},
        {"italic", 12, [](InlineEditStyleBar& b) { b.onItalic(); },
         [](const FreeTextAnnotation& d) { return d.isItalic && d.fontWeight == FontWeight::regular; }},
        {"colour", 12, [](InlineEditStyleBar& b) { b.onColor(QColor(0x12, 0x34, 0x56)); },
         [](const FreeTextAnnotation& d) { return d.color.compare("#123456", Qt::CaseInsensitive) == 0; }},
        {"a family the system lacks leaves the font", 12,
         [](InlineEditStyleBar& b) { b.onFontFamily(QStringLiteral("No Such Family 7f3a")); },
         [](const FreeTextAnnotation& d) { return d.fontName == "Helvetica"; }},
    };
    for (const Case& c : cases) {
        FreeTextFixture f;
        FreeTextAnnotation box = storedBox(QRectF(100, 500, 200, 60), QStringLiteral("Styled"), false);
        box.fontSize = c.fontSize;
        // Starts from a known black, so the colour row can pass only if the pick reached the
        // draft.
        box.color = QStringLiteral("#000000");
        Editor* e = f.open(box, false);
        c.pick(*e->styleBar());
        EXPECT_TRUE(c.holds(e->draft())) << c.name;
        // Each pick counts as one change, even where a limit or a missing family leaves the value
        // as it was. The counter therefore does not prove that the draft differs.
        EXPECT_EQ(f.draftChanges, 1) << c.name;
        // The bar shows the draft's style back.
        EXPECT_EQ(e->styleBar()->sizeLabel()->text(), QString::number(qRound(e->draft().fontSize))) << c.name;
        e->finish();
        delete e;
    }
}

// The bar names the box's font as the inspector selects it, by the name the
// file is written with (Helvetica, not the system's family it stood for), and
// picking it again in the bar after another family brings it back.
TEST(FreeTextInlineEditor, theStyleBarNamesTheFontAsTheInspectorDoes)
{
    for (const char* inspectorFont : {"Helvetica", "Times New Roman", "Courier", "Arial", "Georgia", "Verdana"}) {
        SCOPED_TRACE(inspectorFont);
        const QString name = QString::fromLatin1(inspectorFont);
        FreeTextFixture f;
        FreeTextAnnotation box = storedBox(QRectF(100, 500, 200, 60), QStringLiteral("Styled"), false);
        box.fontName = name;
        Editor* e = f.open(box, false);
        QComboBox& fonts = *e->styleBar()->fontPopup();
        EXPECT_EQ(fonts.currentText().toStdString(), inspectorFont);

        fonts.setCurrentText(QStringLiteral("DejaVu Serif"));
        // Called by hand, because setting the text from code does not emit the combo box's
        // activated signal as a user's choice would.
        e->styleBar()->fontChanged();
        // Needs DejaVu Serif on the system, since a family that is lacking leaves the font
        // unchanged.
        EXPECT_EQ(e->draft().fontName.toStdString(), "DejaVu Serif");
        fonts.setCurrentText(name);
        e->styleBar()->fontChanged();
        EXPECT_EQ(e->draft().fontName.toStdString(), inspectorFont);
        EXPECT_EQ(fonts.currentText().toStdString(), inspectorFont);
        e->finish();
        delete e;
    }
}

// Drives the frame's own callbacks, so it covers the wiring from the frame to the editor that the
// direct calls to resizeBox and moveBox pass by.
TEST(FreeTextInlineEditor, theFramesDragsMoveAndResizeTheBox)
{
    FreeTextFixture f;
    Editor* e = f.open(storedBox(QRectF(100, 500, 200, 60), QStringLiteral("Framed"), false), false);
    InlineEditFrameView* frame = e->frameView();
    // Stops the test here if either is null, because both are dereferenced below.
    ASSERT_TRUE(frame && frame->ring());
    // The ring is around the box, the paint preview on it.
    EXPECT_TRUE(frame->ring()->contains(e->shownInLayer()));
    // The layer rectangle can have fractions while a widget's geometry is whole pixels, so the
    // smallest whole rectangle around it is expected.
    EXPECT_EQ(e->paintView()->geometry(), e->shownInLayer().toAlignedRect());
    frame->onMove(QPointF(), Phase::began);
    frame->onMove(QPointF(30, 20), Phase::changed); // right and down in the layer
    frame->onMove(QPointF(), Phase::ended);
    EXPECT_NEAR(e->draft().bounds.left(), 130, 0.01);
    // At scale 1, 20 down in the layer lowers y on the page, so the lower edge goes from 500 to
    // 480.
    EXPECT_NEAR(e->draft().bounds.top(), 480, 0.01);
    EXPECT_TRUE(frame->ring()->contains(e->shownInLayer()));
    frame->onResize(EditFrameHandle::e, QPointF(), Phase::began);
    frame->onResize(EditFrameHandle::e, QPointF(40, 0), Phase::changed);
    frame->onResize(EditFrameHandle::e, QPointF(), Phase::ended);
    EXPECT_NEAR(e->draft().bounds.width(), 240, 0.01);
    // One for the move and one for the resize; the phases within a drag add nothing.
    EXPECT_EQ(f.draftChanges, 2);
    delete e;
}
