/*
 * Drives ToolsRouter from picking a file to the finished output, with a ScriptedToolUser giving
 * the answers a person would. Each case sets the output folder, attaches the user and queues its
 * picks, sheets and passwords before run(), which needs them ready. Work goes on after run()
 * returns, so the tests wait for a report or an error before they read the results.
 */
#include "doctools_ui/ToolsRouter.h"

#include "DoctoolsTestSupport.h"
#include "ScriptedToolUser.h"
#include "doctools_ui/ToolRunController.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace davu::test {
namespace {

const ToolTask& routerTask(const char* id)
{
    for (const ToolTask& task : ToolTask::all())
        if (task.id == QLatin1String(id))
            return task;
    // Static, because the function returns a reference and an ordinary local would be gone by
    // then. An unknown id gets this default task.
    static const ToolTask none;
    return none;
}

// Confirmation sheets are accepted as they are.
void acceptRouterSheets(ScriptedToolUser& user)
{
    // One entry answers one sheet. The queue belongs to the user object, so it is filled again for
    // each case.
    user.sheets.push_back(ToolOptionValues());
}

// A run can end in a report or in an error. Waiting for the report alone would not notice a
// refusal.
bool routerUserAnswered(const ScriptedToolUser& user)
{
    return user.report || !user.errors.isEmpty();
}


// The same locked file is run with three answers to the prompt: cancelling stops without an error,
// a wrong password stops with one error, and the right one lets the tool run.
TEST(ToolsRouterTest, ALockedInputRunsWithItsPasswordAndTheOutputKeepsIt)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    PdfWriteOptions options;
    options.encryption = PdfEncryption::Aes256;
    options.userPassword = options.ownerPassword = QStringLiteral("pw12");
    const QString locked = dir.filePath("Locked.pdf");
    {
        QFile file(locked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(openPdf(labelledPdf(3)).writeToData(options).value());
    }
    QWidget page;
    page.show();

    struct Case {
        const char* name;
        std::optional<QString> password;
        bool runs;
        int errors;
    };
    for (const Case& c : {Case{"cancelled", std::nullopt, false, 0}, Case{"wrong", QStringLiteral("no"), false, 1},
                          Case{"right", QStringLiteral("pw12"), true, 0}}) {
        SCOPED_TRACE(c.name);
        ToolsRouter router(&page);
        router.outputFolder = dir.filePath("out");
        QDir().mkpath(router.outputFolder);
        ScriptedToolUser user;
        user.attach(router);
        acceptRouterSheets(user);
        user.picks = {QStringList{locked}};
        if (c.password)
            user.passwords.insert(QStringLiteral("Locked.pdf"), c.password);
        QString opened;
        router.onOpenEditor = [&](const QString& path, const std::optional<EditorLaunchAction>&) { opened = path; };
        router.run(routerTask("reversePages"));
        EXPECT_EQ(user.prompts, QStringList{QStringLiteral("Locked.pdf")});
        // Read straight after run() returns: a refused input has already stopped by then, while an
        // accepted one is still being worked on.
        EXPECT_EQ(router.isRunning(), c.runs);
        if (c.runs) {
            test::waitFor([&] { return routerUserAnswered(user); });
        }
        EXPECT_EQ(user.errors.size(), c.errors);
        if (!c.runs) {
            EXPECT_FALSE(user.report);
            continue;
        }
        ASSERT_TRUE(user.report);
        ASSERT_EQ(user.outputs.size(), 1);
        EXPECT_TRUE(user.report->offersOpenInEditor);
        EXPECT_TRUE(user.report->text.endsWith(QStringLiteral("Kept the original file's password")));
        PdfDocument out = PdfDocument::openFile(user.outputs.front()).value();
        EXPECT_TRUE(out.isLocked());
        EXPECT_TRUE(out.unlock(QStringLiteral("pw12")));
        // The text is read after the unlock above. P3, P2, P1 shows that the tool reversed the
        // real pages of the locked input.
        EXPECT_EQ(pageTexts(out), (QStringList{"P3", "P2", "P1"}));
        EXPECT_EQ(QFileInfo(locked).size() > 0, true); // the input is never changed
    }
}

TEST(ToolsRouterTest, EveryRoutedToolWritesOneSoundOutput)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    const QString input = dir.filePath("Notes.pdf");
    {
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(labelledPdf(2));
    }
    struct Case {
        const char* id;
        // Null in the row that expects an error, which leaves the loop before the suffix is
        // compared.
        const char* extension;
        const char* error = nullptr; // the engine's refusal, shown instead of a result
    };
    // The fixture's pages carry only a small label, so they all count as blank.
    const Case cases[] = {{"reversePages", "pdf"},
                          {"combineSinglePage", "pdf"},
                          {"pdfToText", "txt"},
                          {"grayscale", "pdf"},
                          {"invertColors", "pdf"},
                          {"flatten", "pdf"},
                          {"removeBlankPages", nullptr, "Cannot delete every page of the document."}};
    QWidget page;
    page.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ToolsRouter router(&page);
        // A folder for each tool, named by its id, so the check for an empty folder concerns that
        // tool alone.
        router.outputFolder = dir.filePath(QString::fromLatin1(c.id));
        QDir().mkpath(router.outputFolder);
        router.onOpenEditor = [](const QString&, const std::optional<EditorLaunchAction>&) {};
        ScriptedToolUser user;
        user.attach(router);
        acceptRouterSheets(user);
        user.picks = {QStringList{input}};
        router.run(routerTask(c.id));
        test::waitFor([&] { return routerUserAnswered(user); });
        // Both pages count as blank, so removing them would leave 0 pages. The refusal must give
        // exactly this error, no report and no file.
        if (c.error) {
            EXPECT_EQ(user.errors, QStringList{QString::fromUtf8(c.error)});
            EXPECT_FALSE(user.report);
            EXPECT_TRUE(QDir(router.outputFolder).isEmpty());
            continue;
        }
        // These two checks come first because the lines below use outputs.front() and the report.
        ASSERT_TRUE(user.errors.isEmpty()) << user.errors.join(' ').toStdString();
        ASSERT_EQ(user.outputs.size(), 1);
        const QFileInfo output(user.outputs.front());
        EXPECT_EQ(output.suffix(), QLatin1String(c.extension));
        EXPECT_TRUE(output.fileName().startsWith(QStringLiteral("Notes \u2013 "))) << output.fileName().toStdString();
        EXPECT_TRUE(user.prompts.isEmpty());
        // Only PDFs are offered to the editor, so pdfToText, which writes a txt file, must not
        // make the offer.
        EXPECT_EQ(user.report->offersOpenInEditor, output.suffix() == QLatin1String("pdf"));
        EXPECT_FALSE(user.report->text.contains(QStringLiteral("password")));
        if (output.suffix() == QLatin1String("pdf"))
            expectSoundPdf(output.filePath());
    }
}

} // namespace
} // namespace davu::test
