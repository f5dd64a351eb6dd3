// The document loader built from its two pieces, a session and a page view:
// what it tells by its signals and in which order, and the request a launch
// action makes once the annotations are in.
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorDocumentSession.h"
#include "platform/ui/PageView.h"

#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace davu {
namespace {

struct LoaderPieces {
    test::TempEnvironment env;
    EditorDocumentSession session;
    PageView pageView;
    EditorDocumentLoader loader{session, pageView};
    QStringList events;
    // The page count the pages showed when the views heard of the document.
    int pagesWhenAdopted = -1;

    LoaderPieces()
    {
        using L = EditorDocumentLoader;
        auto note = [this](const char* name) { return [this, name] { events << QString::fromLatin1(name); }; };
        QObject::connect(&loader, &L::fileUnreadable, note("unreadable"));
        QObject::connect(&loader, &L::documentAdopted, [this] {
            events << QStringLiteral("adopted");
            pagesWhenAdopted = pageView.pageCount();
        });
        QObject::connect(&loader, &L::undoStateChanged, note("undo"));
        QObject::connect(&loader, &L::documentReplaced, note("replaced"));
        QObject::connect(&loader, &L::pagesChangedInPlace, note("inPlace"));
        QObject::connect(&loader, &L::documentLoaded, note("loaded"));
        QObject::connect(&loader, &L::launchActionRun, note("launch"));
        QObject::connect(&loader, &L::pageManagerWanted, note("pageManager"));
        QObject::connect(&loader, &L::signatureSheetWanted, note("signature"));
        QObject::connect(&loader, &L::toolWanted, [this](const EditorTool& tool) {
            events << QStringLiteral("tool:") + tool.displayName();
        });
    }

    void load(PdfDocument document, const QString& path)
    {
        loader.setPendingDocument(std::move(document));
        session.pdfFileURL = path;
        loader.loadPendingDocument();
        test::waitFor([this] { return loader.isLoaded(); });
    }

    QString writePdf(int pages)
    {
        const QString path = QDir(env.root()).filePath(QStringLiteral("loader.pdf"));
        test::PdfFixtureBuilder builder;
        builder.addPages(pages);
        EXPECT_TRUE(builder.writeTo(path));
        return path;
    }
};

// The views hear of the adopted document once the pages show it; the
// annotations follow (the load's store changes), and the thumbnails get the
// document before they hear that the load is done. A file that is not a PDF
// says so first and shows a blank page.
TEST(EditorDocumentLoader, TellsTheViewsInOrderThatTheDocumentIsAdoptedThenLoaded)
{
    const QStringList loadEvents = {QStringLiteral("adopted"), QStringLiteral("undo"), QStringLiteral("replaced"),
                                    QStringLiteral("undo"), QStringLiteral("inPlace"), QStringLiteral("loaded")};
    struct Case {
        const char* name;
        bool readable;
        int pages;
    };
    for (const Case& c : {Case{"a PDF of three pages", true, 3}, Case{"no PDF", false, 1}}) {
        SCOPED_TRACE(c.name);
        LoaderPieces pieces;
        const QString path = pieces.writePdf(3);
        auto opened = PdfDocument::openFile(path);
        ASSERT_TRUE(opened.ok());
        pieces.load(c.readable ? std::move(opened).value() : PdfDocument(), path);
        EXPECT_EQ(pieces.events, c.readable ? loadEvents : QStringList{QStringLiteral("unreadable")} + loadEvents);
        EXPECT_EQ(pieces.pagesWhenAdopted, c.pages);
        EXPECT_EQ(pieces.session.pdfDocument.pageCount(), c.pages);
    }
}

// A launch action runs once the load is complete: it is announced, then
// asked of the editor.
TEST(EditorDocumentLoader, ALaunchActionAsksForItsWorkOnceLoaded)
{
    struct Case {
        const char* name;
        EditorLaunchAction action;
        QString request;
    };
    const Case cases[] = {
        {"page manager", EditorLaunchAction::pageManager(), QStringLiteral("pageManager")},
        {"signature", EditorLaunchAction::signature(), QStringLiteral("signature")},
        {"tool", EditorLaunchAction::selectTool(EditorTool(EditorTool::Kind::redact)),
         QStringLiteral("tool:") + EditorTool(EditorTool::Kind::redact).displayName()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoaderPieces pieces;
        pieces.loader.launchAction = c.action;
        const QString path = pieces.writePdf(1);
        pieces.load(PdfDocument::openFile(path).value(), path);
        test::waitFor([&] { return pieces.events.contains(c.request); });
        const qsizetype launch = pieces.events.indexOf(QStringLiteral("launch"));
        ASSERT_GE(launch, pieces.events.indexOf(QStringLiteral("loaded")));
        EXPECT_EQ(pieces.events.mid(launch), (QStringList{QStringLiteral("launch"), c.request}));
        EXPECT_FALSE(pieces.loader.launchAction) << "an action runs once";
    }
}

} // namespace
} // namespace davu
