// A search result's snippet in its row: at most three lines, the third cut
// with an ellipsis when the text goes on, and a row tall enough for every
// line it shows, in the navigator as the user sees it.
#include "pages/EditorNavigatorViewController.h"
#include "pages/NavigatorSearchTab.h"
#include "pages/SearchSnippetLayout.h"
#include "platform/core/Settings.h"
#include "platform/ui/PageView.h"
#include "PagesTestSupport.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QCoreApplication>
#include <QListView>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;

TEST(SearchSnippetLayoutTest, AtMostThreeLinesEndingInAnEllipsisWhenCut)
{
    const QString mark = QStringLiteral("<span style=\"font-weight:600\">survey</span>");
    // The trailing space lets repeated copies join into running text that can wrap between words.
    const QString words = QStringLiteral("distances were measured along the line and compared with the drawing ");
    struct Case {
        const char* name;
        QString html;
        int lines;
        bool cut;
    };
    // The second case starts with an ellipsis yet counts as uncut, because only the end of the
    // text is checked. The last one offers no space to break at, so it reaches three lines only if
    // wrapping may split a word.
    const Case cases[] = {
        {"one line", QStringLiteral("the ") + mark, 1, false},
        {"two lines", QStringLiteral("…at each station. ") + mark + QStringLiteral(" of the bank"), 2, false},
        {"longer than three lines", QStringLiteral("…the ") + mark + QStringLiteral(" ") + words + words + words, 3,
         true},
        {"one long word", QString(200, QChar('x')), 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        // Cutting changes the document itself: the ellipsis is looked for in its text afterwards,
        // not in the HTML passed in.
        SearchSnippetLayout::layOut(doc, c.html, 160);
        EXPECT_EQ(SearchSnippetLayout::lineCount(doc), c.lines);
        EXPECT_EQ(doc.toPlainText().endsWith(QChar(0x2026)), c.cut) << doc.toPlainText().toStdString();
        // The row is never lower than 35 and otherwise leaves 16 beyond the text: a text 15 high
        // needs 35, one 45 high needs 61.
        EXPECT_GE(SearchSnippetLayout::rowHeight(doc), std::max(35.0, doc.size().height() + 16));
    }
    // The highlight survives the cut.
    QTextDocument doc;
    // This is the case that gets cut, so the weight must still be there after the end of the text
    // was replaced.
    SearchSnippetLayout::layOut(doc, cases[2].html, 160);
    EXPECT_TRUE(doc.toHtml().contains(QStringLiteral("font-weight:600")));
}

TEST(SearchSnippetLayoutTest, EveryResultRowHoldsTheLinesItShows)
{
    const TempEnvironment env; // the search option it sets stays with this test
    Settings::shared().setBoolean(QString::fromLatin1(NavigatorSearchTab::matchDiacriticsKey), false);
    PdfFixtureBuilder builder;
    builder.addPage({.lines = {QStringLiteral("The quarterly report describes the survey of the river bank and the"),
                               QStringLiteral("measurements taken at each station. Distances were measured along"),
                               QStringLiteral("the survey line and compared with the drawing scale of the site."),
                               QStringLiteral("The survey ends.")}});
    PageView view;
    view.resize(600, 800);
    const PdfDocument document = PdfDocument::openData(builder.build()).value();
    view.setDocument(document);
    // The panel is given a pointer to the view. Being declared after it, the panel is destroyed
    // first and the view outlives it.
    EditorNavigatorViewController panel;
    panel.resize(232, 700);
    panel.attach(&view);
    panel.show();
    panel.selectTab(2);
    NavigatorSearchTab* search = panel.search();
    // A long match makes long snippets.
    panel.setSearchText(QStringLiteral("measurements taken at each station"));
    // The search goes on after the text is set, so the hits can be read only once it reports that
    // it has finished.
    test::waitFor([&] { return !search->isSearching(); });
    ASSERT_FALSE(search->hits().isEmpty());
    // Events still queued run here, so that pending layout work is done before row rectangles are
    // read.
    QCoreApplication::processEvents();
    QListView* list = search->results();
    int cut = 0;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QString html = index.data(NavigatorSearchTab::snippetHtmlRole).toString();
        if (html.isEmpty())
            continue; // a page's header
        const QRect rect = list->visualRect(index);
        QTextDocument doc;
        // Repeats the layout at the row's width less 24. The number must match the margin the row
        // is drawn with, since a different text width can give a different number of lines.
        SearchSnippetLayout::layOut(doc, html, rect.width() - 24);
        SCOPED_TRACE(doc.toPlainText().toStdString());
        EXPECT_LE(SearchSnippetLayout::lineCount(doc), SearchSnippetLayout::maximumLines);
        // The height is rounded up before the 16 is added, so a text 45.2 high needs a row of at
        // least 62.
        EXPECT_GE(rect.height(), int(std::ceil(doc.size().height())) + 16);
        // The display role holds the snippet in full, so a laid-out text that differs from it has
        // been cut.
        cut += doc.toPlainText() != index.data(Qt::DisplayRole).toString() ? 1 : 0;
    }
    // Without a single cut snippet the loop would pass without having tried the three-line limit.
    EXPECT_GT(cut, 0) << "the panel is narrow enough to cut a snippet";
}
