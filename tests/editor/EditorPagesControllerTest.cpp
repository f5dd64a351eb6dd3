// The navigator follows every document the editor shows: it hears of them by
// the editor's signals, so a path that forgets to tell it leaves thumbnails of
// pages that are gone.
#include "editor/EditorPagesController.h"
#include "editor/EditorViewController.h"
#include "editor/EditorDocumentLoader.h"
#include "pages/EditorNavigatorViewController.h"
#include "pages/NavigatorPagesTab.h"
#include "pages/PageManagerResult.h"
#include "platform/ui/PageView.h"

#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QAbstractItemModel>
#include <QListView>

#include <gtest/gtest.h>

#include <functional>

using namespace davu;

namespace {

PdfDocument documentOf(int pages)
{
    test::PdfFixtureBuilder builder;
    for (int i = 1; i <= pages; ++i)
        builder.addPage({.lines = {QStringLiteral("Page %1").arg(i)}});
    return PdfDocument::openData(builder.build()).value();
}

int navigatorRows(const EditorViewController& editor)
{
    return editor.pages().navigator()->pages()->list()->model()->rowCount();
}

TEST(EditorPagesControllerTest, NavigatorShowsThePagesOfEachReplacedDocument)
{
    struct Case {
        const char* name;
        std::function<void(EditorViewController&, const PdfDocument&)> replace;
    };
    const Case cases[] = {
        {"page manager result",
         [](EditorViewController& e, const PdfDocument& d) { e.pages().applyPageManagerResult({d, {}}); }},
        {"flattened document", [](EditorViewController& e, const PdfDocument& d) { e.installFlattenedDocument(d); }},
    };
    test::TempEnvironment env;
    for (const Case& c : cases) {
        EditorViewController editor;
        editor.loader().setPendingDocument(documentOf(3));
        editor.loader().loadPendingDocument();
        // Finished before page 1 was shown: the navigator reads the document now.
        editor.loader().completeLoad();
        ASSERT_EQ(navigatorRows(editor), 3) << c.name;

        const PdfDocument replacement = documentOf(2);
        c.replace(editor, replacement);
        EXPECT_EQ(editor.pageView()->document(), replacement) << c.name;
        EXPECT_EQ(navigatorRows(editor), 2) << c.name;
    }
}

} // namespace
