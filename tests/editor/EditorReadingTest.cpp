// Reading a real document in a shown editor: selecting and copying page
// text with the pointer, following the document's own links, the reading
// keys and the page indicator. What Copy and outside addresses do on their
// own is in EditorReadingCommandsTest.
#include "editor/EditorChrome.h"
#include "editor/EditorViewController.h"
#include "editor/EditorToolActivation.h"
#include "editor/EditorReadingCommands.h"
#include "design/DSLabel.h"
#include "model/AnnotationStore.h"
#include "platform/pdf/PdfPage.h"
#include "platform/ui/PageView.h"
#include "tools/controllers/InteractionView.h"

#include "editor/ShownEditor.h"
#include "support/KeptClipboard.h"
#include "support/LinkedPdf.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

using namespace davu;

namespace {

// Receives the addresses the editor hands to the desktop.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class EditorReadingTest : public ::testing::Test, public test::ShownEditor {
protected:
    test::TempEnvironment env;

    void SetUp() override { open(env.root() + QStringLiteral("/contents.pdf"), test::linkedPdf()); }

    // The centre of a character of the text `word` on page 1.
    QPointF character(const QString& word, int offset) const
    {
        const PdfPage page = editor->document().page(0);
        const int index = int(page.string().indexOf(word));
        EXPECT_GE(index, 0) << word.toStdString();
        return onPage(page.characterBounds(index + offset).center());
    }

    bool copyEnabled() const
    {
        MenuCommand copy = MenuCommand::of(CommandId::copy);
        return editor->validateMenuCommand(copy);
    }
    QString indicator() const { return editor->chrome()->pageIndicator()->text(); }
};

} // namespace

TEST_F(EditorReadingTest, ADragSelectsPageTextAndCopyPutsExactlyThatText)
{
    const test::KeptClipboard keptClipboard;
    EXPECT_FALSE(editor->reading().selectedPageText());
    EXPECT_FALSE(copyEnabled());

    dragAcross(character(QStringLiteral("Chapter four"), 0), character(QStringLiteral("Chapter four"), 11));
    ASSERT_EQ(editor->reading().selectedPageText(), QStringLiteral("Chapter four"));
    EXPECT_EQ(pages()->textSelectionRects().size(), 1u);
    ASSERT_TRUE(copyEnabled());
    EXPECT_TRUE(editor->performMenuCommand(MenuCommand::of(CommandId::copy)));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Chapter four"));

    // Across lines, and backwards: reading order from the earlier point.
    dragAcross(character(QStringLiteral("Chapter two"), 10), character(QStringLiteral("Chapter four"), 8));
    EXPECT_EQ(editor->reading().selectedPageText(), QStringLiteral("four\nChapter two"));
    EXPECT_EQ(pages()->textSelectionRects().size(), 2u);

    // A plain click elsewhere ends the selection, and Copy has nothing to copy.
    click(onPage(QPointF(400, 300)));
    EXPECT_FALSE(editor->reading().selectedPageText());
    EXPECT_FALSE(copyEnabled());
}

TEST_F(EditorReadingTest, DoubleClickSelectsAWordAndTripleClickItsLine)
{
    // The title line has no link, so the first click of the three stays here.
    const QPointF f = character(QStringLiteral("contents"), 2);
    click(f);
    mouse(QEvent::MouseButtonDblClick, f, Qt::LeftButton, Qt::LeftButton, {}, 50);
    release(f);
    EXPECT_EQ(editor->reading().selectedPageText(), QStringLiteral("contents"));
    press(f, Qt::NoModifier, 50);
    release(f);
    EXPECT_EQ(editor->reading().selectedPageText(), QStringLiteral("Table of contents"));
}

TEST_F(EditorReadingTest, ClickingADocumentLinkShowsItsPageAndBackReturns)
{
    ASSERT_EQ(pages()->currentPage(), 0);
    EXPECT_EQ(indicator(), QStringLiteral("Page 1 / 4"));
    struct Case {
        int lineY; // the link's line on page 1
        int page;  // where it leads
    };
    for (const Case& c : {Case{660, 1}, Case{640, 2}, Case{680, 3}}) {
        pages()->navigator().goToPage(0);
        click(onPage(QPointF(160, c.lineY + 4)));
        EXPECT_EQ(pages()->currentPage(), c.page) << c.lineY;
        EXPECT_EQ(indicator(), QStringLiteral("Page %1 / 4").arg(c.page + 1)) << c.lineY;
        EXPECT_FALSE(editor->reading().selectedPageText()) << c.lineY;
    }
    // The named destination's point comes to the top of the view.
    pages()->navigator().goToPage(0);
    click(onPage(QPointF(160, 664)));
    EXPECT_NEAR(pages()->convertPointFromPage(1, QPointF(0, 500)).y(), pages()->viewport()->y(), 2);
    pages()->navigator().goBack();
    EXPECT_EQ(pages()->currentPage(), 0);

    // The link that leads nowhere, and a drag that starts on a link, stay put.
    click(onPage(QPointF(160, 584)));
    EXPECT_EQ(pages()->currentPage(), 0);
    dragAcross(character(QStringLiteral("Chapter two"), 0), character(QStringLiteral("Chapter two"), 6));
    EXPECT_EQ(pages()->currentPage(), 0);
    EXPECT_EQ(editor->reading().selectedPageText(), QStringLiteral("Chapter"));

    // Over a link the pointer becomes a hand once the page's links are known
    // (hovering reads them in the background; here the clicks read them).
    const QPointF overLink = onPage(QPointF(160, 644));
    test::waitFor([&] {
        hover(overLink);
        return overlay()->cursor().shape() == Qt::PointingHandCursor;
    });
    hover(onPage(QPointF(400, 300)));
    EXPECT_NE(overlay()->cursor().shape(), Qt::PointingHandCursor);

    // A tool that takes the press takes the link's click too.
    editor->activation().activate(EditorTool(EditorTool::Kind::multiSelect));
    click(onPage(QPointF(160, 664)));
    EXPECT_EQ(pages()->currentPage(), 0);
}

TEST_F(EditorReadingTest, ClickedWebLinksLeaveAndShownAddressesStayPlainText)
{
    UrlCatcher catcher;
    for (const char* scheme : {"http", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &catcher, "open");
    click(onPage(QPointF(160, 624)));
    click(onPage(QPointF(160, 604)));
    for (const char* scheme : {"http", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("http://example.com/"))});
    EXPECT_EQ(pages()->currentPage(), 0);

    // An address the reading commands only show reaches the window's toast as typed.
    editor->reading().openExternalLink(QStringLiteral("<b>x</b>:y"));
    EXPECT_EQ(editor->lastToastText(), QStringLiteral("<b>x</b>:y"));
    bool shownAsTyped = false;
    for (QLabel* label : editor->findChildren<QLabel*>())
        shownAsTyped = shownAsTyped || (label->text() == QStringLiteral("<b>x</b>:y") && label->textFormat() == Qt::PlainText);
    EXPECT_TRUE(shownAsTyped) << "an address is shown as it stands, never as markup";
}

TEST_F(EditorReadingTest, ReadingKeysMoveThroughThePagesWithTheFocusOnThem)
{
    EXPECT_EQ(editor->window()->focusWidget(), overlay());
    QScrollBar* bar = pages()->verticalScrollBar();
    const int screen = pages()->viewport()->height();

    key(Qt::Key_Space);
    EXPECT_NEAR(bar->value(), 0.9 * screen, 2);
    key(Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(bar->value(), 0);
    key(Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(pages()->currentPage(), 3);
    EXPECT_EQ(indicator(), QStringLiteral("Page 4 / 4"));
    key(Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(pages()->currentPage(), 0);
    key(Qt::Key_PageDown);
    EXPECT_NEAR(bar->value(), 0.9 * screen, 2);
}

#include "EditorReadingTest.moc"
