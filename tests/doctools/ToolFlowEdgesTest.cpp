/*
 * Runs whole tools through the router on small files in a temporary folder and checks how they
 * end: quietly, with one error, or with a report and an output in the test's Documents folder.
 * Picks, passwords and sheet values are queued on the scripted user first; use() then runs one
 * tool, and the errors, prompts, sheets, outputs and report are read afterwards. The cases cover
 * runs that stop before writing, the password of the result, output names and a failing engine.
 */
#include "ScriptedToolUser.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

namespace davu::test {
namespace {

// GoogleTest builds a new fixture for each test, so the inputs and the Documents folder start
// afresh there. Within one test the outputs stay, which the numbering test relies on.
struct FlowEdgesFixture : ::testing::Test {
    TempEnvironment env; // outputs go to its Documents folder
    QTemporaryDir tmp;
    QWidget page;
    // Paths of the three inputs: open has two pages and no password, locked has the same pages
    // behind "old1", and junk is not a PDF in spite of its name.
    QString open, locked, junk;

    void SetUp() override
    {
        const QDir dir(tmp.path());
        open = write(dir.filePath("Open.pdf"), labelledPdf(2));
        PdfWriteOptions options;
        options.encryption = PdfEncryption::Aes256;
        // Both roles get the same password, so "old1" is the one answer the tests need, whichever
        // role a tool asks for.
        options.userPassword = options.ownerPassword = QStringLiteral("old1");
        locked = write(dir.filePath("Locked.pdf"), openPdf(labelledPdf(2)).writeToData(options).value());
        junk = write(dir.filePath("Junk.pdf"), "no pdf");
    }
    // Hands the path back so that SetUp can write and store in one step. ASSERT_ macros can't be
    // used in a function that returns a value, so a file that won't open marks the test as failed
    // and the path is still returned.
    static QString write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is flushed and closed as it goes out of scope, so the caller can read it by its
        // path at once.
        return path;
    }
};

// How the pickers, prompts and checks end a tool before anything is written.
TEST_F(FlowEdgesFixture, ToolsEndQuietlyOrWithOneAlertBeforeWriting)
{
    struct Case {
        const char* name;
        const char* tool;
        QStringList pick; // empty: the panel is cancelled
        std::optional<QString> password;
        QStringList errors;
        // prompts and sheets count what the user was shown and so tell how far the run got: 1 and
        // 0 mean that it ended at the password, 1 and 1 that it reached the option sheet.
        int prompts;
        int sheets;
    };
    const QString cannotOpen = QStringLiteral("Could not open this PDF file.");
    // The counts fix the order of the checks. An unreadable file fails with 0 prompts, so it is
    // recognised before a password is asked for; a wrong password costs one prompt and is not
    // asked for again; and unlock turns down an open file without a prompt.
    const Case cases[] = {
        {"cancelled panel", "grayscale", {}, std::nullopt, {}, 0, 0},
        {"cancelled prompt: no sheet", "grayscale", {locked}, std::nullopt, {}, 1, 0},
        {"wrong password: one alert, no sheet", "grayscale", {locked}, QStringLiteral("nope"), {cannotOpen}, 1, 0},
        {"unreadable file", "split", {junk}, std::nullopt, {cannotOpen}, 0, 0},
        {"unlock refuses an open file, unasked", "unlock", {open}, std::nullopt, {"This PDF has no password."}, 0, 0},
        {"unlock of an unreadable file", "unlock", {junk}, std::nullopt, {cannotOpen}, 0, 0},
        {"unlock with a wrong password", "unlock", {locked}, QStringLiteral("nope"), {cannotOpen}, 1, 0},
        {"unlock with a cancelled prompt", "unlock", {locked}, std::nullopt, {}, 1, 0},
        {"images that are none", "imageToPdf", {junk}, std::nullopt, {"Could not render this page."}, 0, 0},
        {"a cancelled sheet writes nothing", "invertColors", {locked}, QStringLiteral("old1"), {}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolsRouter router(&page);
        ScriptedToolUser user;
        user.attach(router);
        if (!c.pick.isEmpty())
            user.picks.push_back(c.pick);
        // Set for each case, though only those that pick Locked.pdf are asked. An empty optional
        // cancels the prompt.
        user.passwords.insert(QStringLiteral("Locked.pdf"), c.password);
        // An empty optional cancels the sheet, so even the run that gets this far must write
        // nothing.
        user.sheets.push_back(std::nullopt);
        user.use(router, QString::fromLatin1(c.tool));
        EXPECT_EQ(user.errors, c.errors);
        EXPECT_EQ(user.prompts.size(), c.prompts);
        EXPECT_EQ(user.shownSheets.size(), c.sheets);
        EXPECT_FALSE(user.report);
        // The cases share one Documents folder, so a file left by one of them would show up here.
        EXPECT_TRUE(documentsEntries(env).isEmpty());
    }
}

TEST_F(FlowEdgesFixture, PasswordsOfTheResultFollowTheTool)
{
    struct Case {
        const char* tool;
        // Only protect gets values. The other three runs finish although an empty optional would
        // cancel a sheet, so those tools must not show one.
        std::optional<ToolOptionValues> sheet;
        // A null pointer marks an output that is not a PDF and skips the password checks.
        const char* opensWith; // "" opens without a password
        // Compared with the end of the report. For protect and unlock the "Saved" line must come
        // last, so no password line may follow it; for reversePages the password line itself is
        // last.
        const char* lastLine;
    };
    const Case cases[] = {
        // The new password replaces the old one; nothing is "kept".
        {"protect", sheetValues({{"password", QStringLiteral("new-pass")}, {"confirm", QStringLiteral("new-pass")}}),
         "new-pass", "Saved \"Locked \u2013 protected.pdf\" to your Documents folder."},
        {"unlock", std::nullopt, "", "Saved \"Locked \u2013 unlocked.pdf\" to your Documents folder."},
        {"reversePages", std::nullopt, "old1", "Kept the original file's password"},
        // A text output is never protected and has no password line.
        {"pdfToText", std::nullopt, nullptr, "Saved \"Locked \u2013 text.txt\" to your Documents folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        ToolsRouter router(&page);
        ScriptedToolUser user;
        user.attach(router);
        user.picks.push_back({locked});
        user.passwords.insert(QStringLiteral("Locked.pdf"), QStringLiteral("old1"));
        user.sheets.push_back(c.sheet);
        user.use(router, QString::fromLatin1(c.tool));
        ASSERT_TRUE(user.errors.isEmpty()) << user.errors.join(' ').toStdString();
        ASSERT_TRUE(user.report);
        EXPECT_TRUE(user.report->text.endsWith(QString::fromUtf8(c.lastLine))) << user.report->text.toStdString();
        ASSERT_EQ(user.outputs.size(), 1);
        const QString output = user.outputs.front();
        EXPECT_EQ(QFileInfo(output).absolutePath(), QDir(env.documents()).absolutePath());
        if (!c.opensWith)
            continue;
        const QString password = QString::fromUtf8(c.opensWith);
        // Unlock expects an empty password, so its output must open without one; the other two
        // PDFs must still ask.
        EXPECT_EQ(requiresPassword(output), !password.isEmpty());
        PdfDocument document = PdfDocument::openFile(output).value();
        if (!password.isEmpty()) {
            // The wrong password is tried while the document is still locked. After protect that
            // is "old1", which proves the old password is gone; after reversePages it is
            // "new-pass".
            EXPECT_FALSE(document.unlock(password == QLatin1String("old1") ? QStringLiteral("new-pass")
                                                                           : QStringLiteral("old1")));
            EXPECT_TRUE(document.unlock(password));
        }
        expectSoundPdf(output, password);
    }
}

TEST_F(FlowEdgesFixture, TheDocumentsFolderIsMadeWhenMissingAndResultsOpenInTheEditor)
{
    // Removed after the fixture has set things up, so the run itself has to create the folder
    // again.
    ASSERT_TRUE(QDir(env.documents()).removeRecursively());
    ToolsRouter router(&page);
    ScriptedToolUser user;
    user.attach(router);
    user.picks.push_back({open});
    user.use(router, QStringLiteral("reversePages"));
    ASSERT_TRUE(user.report) << user.errors.join(' ').toStdString();
    // The whole listing is compared, so a stray temporary file next to the result would fail too.
    EXPECT_EQ(documentsEntries(env), QStringList{QStringLiteral("Open \u2013 reversed.pdf")});
    EXPECT_TRUE(user.report->offersOpenInEditor);

    // Running it again names the second output with a number.
    user.picks.push_back({open});
    user.use(router, QStringLiteral("reversePages"));
    // The first output is still in the folder, so the same name is taken and " (2)" is added.
    // value(0) gives an empty text instead of failing hard when the run had no output.
    EXPECT_EQ(QFileInfo(user.outputs.value(0)).fileName(), QStringLiteral("Open \u2013 reversed (2).pdf"));

    // Without an editor to hand to, the alert offers none.
    router.onOpenEditor = nullptr;
    user.picks.push_back({open});
    user.use(router, QStringLiteral("reversePages"));
    ASSERT_TRUE(user.report);
    // The same router made the offer on its first run, so the report must follow whether
    // onOpenEditor is set at the time of the run.
    EXPECT_FALSE(user.report->offersOpenInEditor);
}

TEST_F(FlowEdgesFixture, AnEngineFailureIsOneErrorAndNoResult)
{
    ToolsRouter router(&page);
    ScriptedToolUser user;
    user.attach(router);
    int ended = 0;
    QObject::connect(&router, &ToolsRouter::runEnded, [&] { ++ended; });
    user.picks.push_back({open});
    // Open.pdf has two pages, so "1-2" is a valid range that covers the whole document. The
    // refusal thus comes from the deletion and not from reading the range.
    user.sheets.push_back(sheetValues({{"range", QStringLiteral("1-2")}}));
    user.use(router, QStringLiteral("deletePages"));
    EXPECT_EQ(user.errors, QStringList{QStringLiteral("Cannot delete every page of the document.")});
    EXPECT_FALSE(user.report);
    // A failed run must signal its end as well, and exactly once, so that a listener is neither
    // left waiting nor told twice.
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(documentsEntries(env).isEmpty());
}

} // namespace
} // namespace davu::test
