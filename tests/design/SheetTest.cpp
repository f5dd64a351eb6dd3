/*
 * Exercises the life of a sheet: building its view, running it modally or presenting it, finishing
 * with a response, and handing over ownership. TestSheet fills in the body and footer and counts
 * its presentations. Because runModal() blocks, the modal tests put their actions in a script that
 * didPresent() queues, and the sheet's own event loop then runs it. The script has to end the
 * sheet, or runModal() would not return; results needed afterwards are copied into locals of the
 * test.
 */
#include <gtest/gtest.h>

#include "design/ChromeIconButton.h"
#include "design/DSButton.h"
#include "design/DSSheetController.h"
#include "support/TempEnvironment.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

using namespace davu;

namespace {

// A sheet with a confirming button in its footer (optional) and a body line.
class TestSheet : public DSSheetController {
public:
    TestSheet(bool closeable, bool withFooter, qreal width = 420, const QString& title = "Title")
        : DSSheetController(title, std::nullopt, std::nullopt, width, closeable), m_withFooter(withFooter)
    {
    }
    void buildBody(DSStackView* body) override
    {
        auto* line = new DSLabel("Body text");
        body->addArrangedSubview(line);
    }
    // Leaving both stacks empty is how a test asks for a sheet without a footer;
    // FrameFollowsContent relies on that.
    void buildFooter(DSStackView*, DSStackView* right) override
    {
        if (!m_withFooter)
            return;
        // The guarded pointer turns null when the sheet is destroyed, so a click arriving after
        // that does nothing.
        QPointer<TestSheet> weak(this);
        okButton = new DSButton("OK", std::nullopt, DSButton::Style::primary, false, [weak] {
            if (weak)
                weak->finish(responseOK);
        });
        right->addArrangedSubview(okButton);
    }
    // The script is queued with a zero timer instead of being called here, so it runs once the
    // event loop is turning and the panel is up. The timer captures this, so a scripted sheet must
    // still exist when it fires; the scripted sheets here are locals that outlive runModal().
    void didPresent() override
    {
        ++presented;
        if (script)
            QTimer::singleShot(0, [this] { script(this); });
    }

    // Null until buildFooter() has run, and it stays null for a sheet made without a footer.
    DSButton* okButton = nullptr;
    int presented = 0;
    std::function<void(TestSheet*)> script;

private:
    bool m_withFooter;
};

// sendEvent() delivers straight to the widget and returns after handling, so no keyboard focus is
// needed and the next statement already sees the effect.
void pressEscape(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Shows the widget first, then fits it to its size hint and handles pending events, so that the
// layout has settled before a test reads any geometry.
void laidOut(QWidget* w)
{
    w->show();
    w->adjustSize();
    QApplication::processEvents();
}

} // namespace

TEST(SheetTest, ConfirmReturnsOkAfterThePanelIsGoneAndDismissRanOnce)
{
    test::TempEnvironment env;
    TestSheet sheet(true, true);
    // Keeping every response, not just the last, lets one comparison prove both the value and that
    // the callback ran exactly once.
    std::vector<int> dismissed;
    bool panelGoneAtDismiss = false;
    sheet.onDismiss = [&](int r) {
        dismissed.push_back(r);
        panelGoneAtDismiss = sheet.modalPanel() == nullptr;
    };
    sheet.script = [](TestSheet* s) { s->okButton->click(); };
    EXPECT_EQ(sheet.runModal(nullptr), DSSheetController::responseOK);
    EXPECT_EQ(dismissed, std::vector<int>{DSSheetController::responseOK});
    EXPECT_TRUE(panelGoneAtDismiss);
    EXPECT_EQ(sheet.presented, 1);
    EXPECT_EQ(sheet.modalPanel(), nullptr);
}

TEST(SheetTest, OnlyTheFirstFinishCounts)
{
    test::TempEnvironment env;
    TestSheet sheet(true, true);
    int dismissCount = 0;
    sheet.onDismiss = [&](int) { ++dismissCount; };
    // Esc, then a click on the confirming button before the panel has gone.
    sheet.script = [](TestSheet* s) {
        // Esc settles the answer as cancel. The click and the finish(7) that follow come while the
        // script is still running, and neither may change the response or call onDismiss again.
        pressEscape(s->modalPanel());
        s->okButton->click();
        s->finish(7);
    };
    EXPECT_EQ(sheet.runModal(nullptr), DSSheetController::responseCancel);
    EXPECT_EQ(dismissCount, 1);
}

TEST(SheetTest, EscOnASheetThatCannotBeClosedIsIgnored)
{
    test::TempEnvironment env;
    TestSheet sheet(false, true);
    bool stillOpen = false;
    sheet.script = [&](TestSheet* s) {
        pressEscape(s->modalPanel());
        s->modalPanel()->close(); // a window manager's close request likewise
        // Handles events that are still pending, so a delayed close would show up before the state
        // is read.
        QApplication::processEvents();
        // Recorded now because the panel is gone once runModal() returns. The sheet must be
        // visible and also have no response yet.
        stillOpen = s->modalPanel() && s->modalPanel()->isVisible() && !s->finishedResponse();
        s->okButton->click();
    };
    EXPECT_EQ(sheet.runModal(nullptr), DSSheetController::responseOK);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(sheet.closeButton(), nullptr);
}

TEST(SheetTest, CloseButtonCancelsAndAHiddenParentGivesACentredPanel)
{
    test::TempEnvironment env;
    QWidget hiddenParent;
    TestSheet sheet(true, false);
    Qt::WindowModality modality = Qt::NonModal;
    // Starts as non-null, so the final null check can pass only if the script ran and found a
    // panel without a parent. The modality likewise starts at a value the test does not expect.
    QWidget* panelParent = &hiddenParent;
    sheet.script = [&](TestSheet* s) {
        modality = s->modalPanel()->windowModality();
        panelParent = s->modalPanel()->parentWidget();
        s->closeButton()->click();
    };
    EXPECT_EQ(sheet.runModal(&hiddenParent), DSSheetController::responseCancel);
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_EQ(panelParent, nullptr);
}

TEST(SheetTest, VisibleParentGivesAWindowModalSheet)
{
    test::TempEnvironment env;
    QWidget window;
    window.resize(800, 600);
    window.show();
    TestSheet sheet(true, true);
    Qt::WindowModality modality = Qt::NonModal;
    sheet.script = [&](TestSheet* s) {
        modality = s->modalPanel()->windowModality();
        s->okButton->click();
    };
    EXPECT_EQ(sheet.runModal(&window), DSSheetController::responseOK);
    EXPECT_EQ(modality, Qt::WindowModal);
}

TEST(SheetTest, FrameFollowsContent)
{
    test::TempEnvironment env;
    // Without footer controls there is no footer: the body ends 20 above the bottom.
    TestSheet bare(true, false);
    QWidget* v = bare.view();
    laidOut(v);
    EXPECT_EQ(bare.footerContainer(), nullptr);
    EXPECT_EQ(v->width(), 420);
    const QRect bodyRect = bare.body()->geometry();
    // QRect::bottom() is top + height - 1, so one more is subtracted to get the free space. A body
    // from 62 with height 30 has bottom 91; in a view 112 high that leaves 112 - 91 - 1 = 20.
    EXPECT_EQ(v->height() - bodyRect.bottom() - 1, 20);
    EXPECT_EQ(bodyRect.left(), 20);
    EXPECT_EQ(bodyRect.top(), 16 + 30 + 16); // header top, close button height, gap

    // A long title keeps the width and is truncated.
    TestSheet longTitle(true, true, 420, QString(200, QChar('W')));
    QWidget* lv = longTitle.view();
    laidOut(lv);
    EXPECT_EQ(lv->width(), 420);
    EXPECT_LT(longTitle.titleLabel()->width(), 420);
    ASSERT_NE(longTitle.footerContainer(), nullptr);
    EXPECT_EQ(longTitle.footerContainer()->geometry().top() - longTitle.body()->geometry().bottom() - 1, 18);

    // The subtitle line shows only with text.
    EXPECT_TRUE(bare.subtitleLabel()->isHidden());
    bare.setSubtitle(QString("More"));
    EXPECT_FALSE(bare.subtitleLabel()->isHidden());
    bare.setSubtitle(QString());
    EXPECT_TRUE(bare.subtitleLabel()->isHidden());
}

TEST(SheetTest, PresentedSheetEndsOnceThroughFinish)
{
    test::TempEnvironment env;
    auto sheet = std::make_unique<TestSheet>(true, true);
    std::vector<int> dismissed;
    sheet->onDismiss = [&](int r) { dismissed.push_back(r); };
    // Unlike runModal(), present() returns while the sheet is still open, so the test can call
    // finish() itself and needs no script.
    sheet->present(nullptr);
    EXPECT_EQ(sheet->presented, 1);
    sheet->finish(DSSheetController::responseOK);
    sheet->finish(DSSheetController::responseCancel);
    QApplication::processEvents();
    EXPECT_EQ(dismissed, std::vector<int>{DSSheetController::responseOK});
    EXPECT_FALSE(sheet->view()->isVisible());
}

TEST(SheetTest, ControllerOwnsItsViewUntilAWindowTakesIt)
{
    test::TempEnvironment env;
    // Never built: the parts go with the controller.
    auto* unbuilt = new TestSheet(true, true);
    // The body, title and footer stack exist before the view is built. At this stage no view holds
    // them, so the controller has to delete them itself.
    QPointer<QWidget> body = unbuilt->body(), title = unbuilt->titleLabel(), footer = unbuilt->footerRight();
    EXPECT_FALSE(unbuilt->isViewLoaded());
    delete unbuilt;
    EXPECT_TRUE(body.isNull());
    EXPECT_TRUE(title.isNull());
    EXPECT_TRUE(footer.isNull());

    // Built but never shown: the view goes with the controller.
    auto* built = new TestSheet(true, false);
    QPointer<QWidget> view = built->view();
    EXPECT_TRUE(built->isViewLoaded());
    // Building has moved the body into the view's widget tree, so deleting the view takes the body
    // along.
    EXPECT_EQ(built->body()->window(), view.data());
    delete built;
    EXPECT_TRUE(view.isNull());

    // A parent object owns the controller.
    auto* owner = new QObject;
    QPointer<TestSheet> owned = new TestSheet(true, true);
    owned->setParent(owner);
    delete owner;
    EXPECT_TRUE(owned.isNull());
}
