/*
 * Sends tool ids through ToolsRouter with a scripted user answering, and checks the first thing
 * that happens: a file panel of a certain kind, a file handed to the editor, or the notice that
 * the tool isn't available. One table holds the expected step for each id, and the second test
 * makes sure that the table covers the catalogue. In the table test only editor tools get a file
 * to pick; the others stop at a cancelled panel, so no real PDF is needed.
 */
#include "ScriptedToolUser.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

namespace davu::test {
namespace {

// What a tool does first: which panel it opens (cancelled here), or that it
// hands a chosen file to the editor, or that it is not available.
enum class FirstStep { onePDF, severalPDFs, images, textFile, editor, unavailable };

// One expectation per id. For an editor tool an empty action is an expectation too: annotate must
// open the editor without a launch action.
struct DispatchCase {
    const char* id;
    FirstStep step;
    std::optional<EditorLaunchAction> action = std::nullopt; // editor tools
};

// A tool added to the catalogue needs a row here, or the second test fails. The three ids at the
// end must behave like a tool without a flow: a notice and no panel.
const DispatchCase dispatchCases[] = {
    {"merge", FirstStep::severalPDFs},
    {"split", FirstStep::onePDF},
    {"extractPages", FirstStep::onePDF},
    {"deletePages", FirstStep::onePDF},
    {"rotatePages", FirstStep::onePDF},
    {"organizePages", FirstStep::editor, EditorLaunchAction::pageManager()},
    {"reversePages", FirstStep::onePDF},
    {"alternateMix", FirstStep::severalPDFs},
    {"nUp", FirstStep::onePDF},
    {"combineSinglePage", FirstStep::onePDF},
    {"pdfsToZip", FirstStep::severalPDFs},
    {"pdfToWord", FirstStep::onePDF},
    {"pdfToImage", FirstStep::onePDF},
    {"imageToPdf", FirstStep::images},
    {"scanToPdf", FirstStep::unavailable},
    {"wordToPdf", FirstStep::unavailable},
    {"textToPdf", FirstStep::textFile},
    {"pdfToText", FirstStep::onePDF},
    {"grayscale", FirstStep::onePDF},
    {"editText", FirstStep::editor, EditorLaunchAction::selectTool(EditorTool::Kind::editText)},
    {"annotate", FirstStep::editor, std::nullopt},
    {"addImage", FirstStep::editor, EditorLaunchAction::selectTool(EditorTool::Kind::image)},
    {"invertColors", FirstStep::onePDF},
    {"sign", FirstStep::editor, EditorLaunchAction::signature()},
    {"fillForm", FirstStep::editor, EditorLaunchAction::selectTool(EditorTool::Kind::text)},
    {"protect", FirstStep::onePDF},
    {"unlock", FirstStep::onePDF},
    {"redact", FirstStep::editor, EditorLaunchAction::selectTool(EditorTool::Kind::redact)},
    {"flatten", FirstStep::onePDF},
    {"removeBlankPages", FirstStep::onePDF},
    {"watermark", FirstStep::onePDF},
    {"pageNumbers", FirstStep::onePDF},
    {"headerFooter", FirstStep::onePDF},
    {"backgroundColor", FirstStep::onePDF},
    {"crop", FirstStep::onePDF},
    {"compress", FirstStep::onePDF},
    {"removeAnnotations", FirstStep::onePDF},
    {"editMetadata", FirstStep::onePDF},
    {"removeMetadata", FirstStep::onePDF},
    {"fixPageSize", FirstStep::onePDF},
    {"ocr", FirstStep::onePDF},
    {"repair", FirstStep::onePDF},
    {"rasterize", FirstStep::onePDF},
    // Ids that are no catalogue entry, also by letter case only.
    {"Merge", FirstStep::unavailable},
    {"", FirstStep::unavailable},
    {"noSuchTool", FirstStep::unavailable},
};

TEST(ToolDispatchTest, EveryToolReachesItsFirstStep)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Nothing is written at this path, so the hand-over to the editor has to work on the path
    // alone, without the file's content.
    const QString chosen = QDir(tmp.path()).filePath("Chosen.pdf");
    QWidget page;
    for (const DispatchCase& c : dispatchCases) {
        SCOPED_TRACE(c.id);
        // A new router and user for each row, so the panels, notices and hand-overs counted below
        // belong to one tool only.
        ToolsRouter router(&page);
        ScriptedToolUser user;
        user.attach(router);
        if (c.step == FirstStep::editor)
            user.picks.push_back({chosen});
        // Only the id is filled in, so run() has to find the flow from it and can't rely on the
        // title or category.
        ToolTask task;
        task.id = QString::fromLatin1(c.id);
        router.run(task);

        // Having no flow and being unavailable must be the same thing, for unknown ids as well as
        // for catalogue entries.
        EXPECT_EQ(bool(ToolsRouter::flowFor(task.id)), c.step != FirstStep::unavailable);
        EXPECT_EQ(user.notices,
                  c.step == FirstStep::unavailable ? QStringList{"This tool isn't available on Linux yet."} : QStringList());
        EXPECT_TRUE(user.errors.isEmpty());
        EXPECT_TRUE(user.shownSheets.isEmpty()); // a cancelled panel ends the tool quietly
        // Checked straight after run() returns: a cancelled, refused or handed-over tool must
        // leave the router free for the next one.
        EXPECT_FALSE(router.isRunning());
        if (c.step == FirstStep::unavailable) {
            // The notice takes the place of the panel, so nobody picks a file for a tool that
            // can't use it. The row ends here because front() below needs a panel.
            EXPECT_TRUE(user.panels.isEmpty());
            continue;
        }
        ASSERT_EQ(user.panels.size(), 1);
        const ToolFilePick& panel = user.panels.front();
        // Editor tools use the same single-PDF panel as onePDF and share its checks; what sets
        // them apart is the hand-over tested after the switch.
        switch (c.step) {
        case FirstStep::onePDF:
        case FirstStep::editor:
            EXPECT_EQ(panel.title, QStringLiteral("Choose a PDF"));
            EXPECT_FALSE(panel.multiple);
            EXPECT_TRUE(panel.filter.contains(QStringLiteral("*.pdf")));
            break;
        case FirstStep::severalPDFs:
            EXPECT_EQ(panel.title, QStringLiteral("Choose PDF files"));
            EXPECT_TRUE(panel.multiple);
            EXPECT_TRUE(panel.filter.contains(QStringLiteral("*.pdf")));
            break;
        case FirstStep::images:
            EXPECT_EQ(panel.title, QStringLiteral("Choose images"));
            EXPECT_TRUE(panel.multiple);
            EXPECT_TRUE(panel.filter.contains(QStringLiteral("*.png")));
            break;
        case FirstStep::textFile:
            EXPECT_EQ(panel.title, QStringLiteral("Choose a text file"));
            EXPECT_FALSE(panel.multiple);
            EXPECT_TRUE(panel.filter.contains(QStringLiteral("*.txt")));
            break;
        // Not reached, as these rows have left the loop body above; the case keeps the switch
        // complete for the enum.
        case FirstStep::unavailable:
            break;
        }
        if (c.step == FirstStep::editor) {
            // Handed over as chosen: the editor opens and unlocks it itself.
            ASSERT_EQ(user.opened.size(), 1);
            EXPECT_EQ(user.opened.front().first, chosen);
            // Compares optionals, so for annotate both sides must be empty.
            EXPECT_EQ(user.opened.front().second, c.action);
        } else {
            EXPECT_TRUE(user.opened.isEmpty());
        }
    }
}

TEST(ToolDispatchTest, EveryCatalogueToolHasItsRowAndOnlyTwoAreUnavailable)
{
    QStringList rowIDs;
    for (const DispatchCase& c : dispatchCases)
        rowIDs << QString::fromLatin1(c.id);
    QStringList catalogueUnavailable;
    for (const ToolTask& task : ToolTask::all()) {
        SCOPED_TRACE(task.id.toStdString());
        // Checked in this direction only, since the table also holds ids that are deliberately
        // missing from the catalogue.
        EXPECT_TRUE(rowIDs.contains(task.id)) << "add the tool's row to the dispatch table above";
        if (!ToolsRouter::flowFor(task.id))
            catalogueUnavailable << task.id;
    }
    // The list is in catalogue order. Giving one of these two a flow, or taking the flow from
    // another tool, fails here and needs the matching row in the table changed too.
    EXPECT_EQ(catalogueUnavailable, (QStringList{"scanToPdf", "wordToPdf"}));
    // An editor tool whose user has no editor to hand to does nothing.
    QWidget page;
    ToolsRouter router(&page);
    ScriptedToolUser user;
    user.attach(router);
    // Cleared after attach(), so that no editor callback is left when the tool runs.
    router.onOpenEditor = nullptr;
    user.picks.push_back({QStringLiteral("/nowhere/Chosen.pdf")});
    user.use(router, QStringLiteral("annotate"));
    // The picked path is made up, so silence here also means that the tool does not complain about
    // the file.
    EXPECT_TRUE(user.errors.isEmpty());
    EXPECT_TRUE(user.notices.isEmpty());
}

} // namespace
} // namespace davu::test
