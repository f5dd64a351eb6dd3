// Start-up and opening: the file bookmark store, permission errors, new and
// welcome documents, the single-instance hand-over and the launcher.
#include "app/AppDelegate.h"
#include "app/EditorLauncher.h"
#include "app/SingleInstance.h"
#include "app/WelcomeDocument.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorViewController.h"
#include "editor/EditorWindowController.h"
#include "platform/core/FileBookmarks.h"
#include "platform/core/RecentDocuments.h"
#include "platform/core/Settings.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include "support/ExternalTools.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"
#include "strings/Strings.h"
#include "support/EventWait.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

using namespace davu;

namespace {

// Exercises start-up against a temporary environment: the bookmark store, atomic writes, the
// welcome document, the instance socket and the launcher that opens editors. Each test prepares
// files or settings under the environment's folders, calls one of these parts directly and checks
// the return value together with the state left behind. The launcher is one object shared by the
// whole process, so its windows are closed after each test, and a test that swaps its prompts
// gives them back. Results that come later, such as socket messages, launch actions and repair
// counts, are waited for before they are checked.
class ShellTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (EditorWindowController* window : EditorLauncher::shared().windows())
            window->close();
        QApplication::processEvents();
        // Objects released with deleteLater() are not destroyed by a plain processEvents(), so
        // their deletion is forced here for every receiver. Windows waiting for deletion are then
        // gone before the fixture's members, and with them the temporary environment, are
        // destroyed.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Writes a valid PDF under the environment's root, whatever extension the name has, and
    // returns its full path. A failed write is recorded with EXPECT because the ASSERT macros need
    // a function returning void, so the caller still gets the path and runs on.
    QString writePdf(const QString& name, int pages = 1)
    {
        const QString path = QDir(env.root()).filePath(name);
        test::PdfFixtureBuilder builder;
        builder.addPages(pages);
        EXPECT_TRUE(builder.writeTo(path));
        return path;
    }

    test::TempEnvironment env;
};

} // namespace

TEST_F(ShellTest, BookmarkStoreKeepsTheNewest200InOrder)
{
    // One path more than the limit: file0 to file200 are 201 entries, so remembering file200
    // pushes out file0 and leaves file1 as the oldest.
    for (int i = 0; i < 201; ++i)
        FileBookmarks::rememberFileBookmark(QStringLiteral("/docs/file%1.pdf").arg(i));
    auto order = Settings::shared().stringArray(QStringLiteral("VexaEditorFileBookmarkOrder")).value();
    ASSERT_EQ(order.size(), 200);
    EXPECT_EQ(order.first(), QStringLiteral("/docs/file1.pdf"));
    EXPECT_FALSE(FileBookmarks::resolveStoredBookmark(QStringLiteral("/docs/file0.pdf")));
    // The test never creates these files, so the path has to come back from the store without the
    // file being present.
    EXPECT_EQ(FileBookmarks::resolveStoredBookmark(QStringLiteral("/docs/file7.pdf")).value(),
              QStringLiteral("/docs/file7.pdf"));

    // Re-remembering moves to the end without growing the list.
    FileBookmarks::rememberFileBookmark(QStringLiteral("/docs/file5.pdf"));
    order = Settings::shared().stringArray(QStringLiteral("VexaEditorFileBookmarkOrder")).value();
    EXPECT_EQ(order.size(), 200);
    EXPECT_EQ(order.last(), QStringLiteral("/docs/file5.pdf"));
    // The size alone would not show a duplicate: appending file5 again and dropping the oldest
    // entry would also leave 200. The count proves that the earlier entry was taken out.
    EXPECT_EQ(order.count(QStringLiteral("/docs/file5.pdf")), 1);
}

TEST_F(ShellTest, DamagedBookmarkDictionaryIsReplacedWhole)
{
    // The stored value is a string where the store keeps byte data, so the entry must resolve to
    // nothing.
    Settings::shared().setValue(QStringLiteral("VexaEditorFileBookmarks"),
                                QVariantMap{{QStringLiteral("/a.pdf"), QStringLiteral("not data")}});
    EXPECT_FALSE(FileBookmarks::resolveStoredBookmark(QStringLiteral("/a.pdf")));
    FileBookmarks::rememberFileBookmark(QStringLiteral("/b.pdf"));
    const auto dict = Settings::shared().dataDictionary(QStringLiteral("VexaEditorFileBookmarks"));
    ASSERT_TRUE(dict);
    // Only the new path may be left: the unusable entry is not carried over when the next bookmark
    // is written.
    EXPECT_EQ(dict->keys(), QStringList{QStringLiteral("/b.pdf")});
}

// Needs neither files nor settings, so it runs without the fixture.
TEST(FilePermissionError, TellsRefusedWritesFromOtherFailures)
{
    struct Case {
        QFileDevice::FileError code;
        int systemError;
        bool expected;
    };
    // OpenError stands on both sides of the table: with EACCES it is a refusal, with ENOENT it is
    // not, so the system error has to be looked at. PermissionsError counts even with a system
    // error of 0, where the code alone decides.
    const Case cases[] = {
        {QFileDevice::OpenError, EACCES, true},
        {QFileDevice::OpenError, EPERM, true},
        {QFileDevice::WriteError, EROFS, true},
        {QFileDevice::PermissionsError, 0, true},
        {QFileDevice::WriteError, ENOSPC, false},
        {QFileDevice::OpenError, ENOENT, false},
        {QFileDevice::UnspecifiedError, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileBookmarks::isFilePermissionError(FileError{c.code, {}, c.systemError}), c.expected)
            << "code " << c.code << " errno " << c.systemError;
    }
}

TEST_F(ShellTest, AtomicWriteIntoReadOnlyFolderIsAPermissionError)
{
    // Permission bits do not stop root, so the write below would succeed and there would be no
    // error to classify.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write into read-only folders";
    const QString folder = QDir(env.root()).filePath(QStringLiteral("locked"));
    QDir().mkpath(folder);
    // Without the write bit the folder can still be entered and listed, but no entry can be
    // created in it.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const auto status = Paths::writeFileAtomically(QDir(folder).filePath(QStringLiteral("x.pdf")), "data");
    // The write permission comes back before the first assertion, because a failing ASSERT leaves
    // the test at once and would otherwise leave the folder locked.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_FALSE(status.ok());
    EXPECT_TRUE(FileBookmarks::isFilePermissionError(status.error()));
}

TEST_F(ShellTest, WelcomeDocumentIsSeededOnceAndNeverOverwrites)
{
    const QString folder = env.documents();
    const QString target = QDir(folder).filePath(QString::fromLatin1(WelcomeDocument::fileName));
    {
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
    }
    WelcomeDocument::seed(folder);
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("mine"));
    // The flag is set although nothing was written: a file already in place counts as seeded,
    // which is what keeps the next call from creating one.
    EXPECT_TRUE(Settings::shared().boolean(QString::fromLatin1(WelcomeDocument::seededKey)).value_or(false));

    // Deleted after the first launch: it does not come back.
    QFile::remove(target);
    WelcomeDocument::seed(folder);
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(ShellTest, WelcomeDocumentIsAReadablePdf)
{
    // This folder does not exist yet; seeding has to create it before it can write the document.
    const QString folder = QDir(env.root()).filePath(QStringLiteral("fresh"));
    WelcomeDocument::seed(folder);
    auto document = PdfDocument::openFile(QDir(folder).filePath(QString::fromLatin1(WelcomeDocument::fileName)));
    ASSERT_TRUE(document.ok());
    EXPECT_EQ(document.value().pageCount(), 1);
    // Looking for the text, and not just a page count, shows that the page's content can be
    // extracted.
    EXPECT_TRUE(document.value().page(0).string().contains(QStringLiteral("Welcome to Davu ROR")));
}

TEST_F(ShellTest, WelcomeSeedFailureLeavesTheFlagForTheNextLaunch)
{
    // A file where the folder should be: the folder cannot be made.
    const QString blocker = QDir(env.root()).filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    WelcomeDocument::seed(QDir(blocker).filePath(QStringLiteral("Documents")));
    // Checks that the key is absent, not merely false: a failed attempt must store nothing, so
    // that a later launch tries again.
    EXPECT_FALSE(Settings::shared().boolean(QString::fromLatin1(WelcomeDocument::seededKey)).has_value());
}

TEST_F(ShellTest, SecondLaunchHandsItsFilesToTheFirst)
{
    const QString name = QDir(env.root()).filePath(QStringLiteral("instance.socket"));
    SingleInstance first(name);
    SingleInstance second(name);
    // With no listener the hand-over answers false, which is how a launch can tell that no other
    // process took its files.
    EXPECT_FALSE(second.handOver({QStringLiteral("/x.pdf")}, 200)) << "nobody listens yet";
    ASSERT_TRUE(first.listen());
    // The spy is attached before anything is sent, so the signal cannot be missed. It keeps
    // counting through the test, which is why the second wait below is for a size of 2.
    QSignalSpy received(&first, &SingleInstance::filesReceived);
    EXPECT_TRUE(second.handOver({QStringLiteral("/docs/a.pdf"), QStringLiteral("/docs/b c.pdf")}));
    test::waitFor([&] { return received.size() == 1; });
    // The space in the second name shows that paths are not split at spaces on the way through the
    // socket.
    EXPECT_EQ(received.first().first().toStringList(),
              (QStringList{QStringLiteral("/docs/a.pdf"), QStringLiteral("/docs/b c.pdf")}));

    // A launch with no files still reaches the running process.
    EXPECT_TRUE(second.handOver({}));
    test::waitFor([&] { return received.size() == 2; });
    // An empty hand-over must still raise the signal, with an empty list.
    EXPECT_TRUE(received.last().first().toStringList().isEmpty());
}

TEST_F(ShellTest, StaleSocketIsReplaced)
{
    // A plain file left at the socket's path would make a bind there fail with "address in use",
    // so listen() has to clear it away first.
    const QString name = QDir(env.root()).filePath(QStringLiteral("stale.socket"));
    QFile stale(name);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstance instance(name);
    EXPECT_TRUE(instance.listen());
}

TEST(EditorWindowSize, FitsTheScreenWithinLimits)
{
    // An empty size gives the full default of 1280 by 820.
    EXPECT_EQ(EditorWindowController::initialSize({}), QSize(1280, 820));
    EXPECT_EQ(EditorWindowController::initialSize({1920, 1080}), QSize(1280, 820));
    // Each side keeps 40 free: 1100 - 40 = 1060 and 700 - 40 = 660. On the 1920 by 1080 screen the
    // same sum gives 1880 by 1040, which the 1280 by 820 limit then cuts down.
    EXPECT_EQ(EditorWindowController::initialSize({1100, 700}), QSize(1060, 660));
}

TEST_F(ShellTest, LauncherFiltersByExtensionAndFrontsTheOpenWindow)
{
    EditorLauncher& launcher = EditorLauncher::shared();
    const QString pdf = writePdf(QStringLiteral("doc.pdf"), 2);
    const QString upper = writePdf(QStringLiteral("UPPER.PDF"));
    // The content is a valid PDF, so only the name can be the reason for refusing it.
    const QString text = writePdf(QStringLiteral("notes.pdf.txt"));

    EXPECT_EQ(launcher.open(text), nullptr);
    EditorWindowController* first = launcher.open(pdf);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(launcher.hasOpenedAny());
    // The extension is compared without regard to case.
    EXPECT_NE(launcher.open(upper), nullptr);
    EXPECT_EQ(launcher.windows().size(), 2u);

    // The same file through "..", through a symbolic link and through a hard
    // link: same window, with the action delivered there, and the file is
    // the most recent.
    std::vector<EditorLaunchAction> actions;
    QObject::connect(&first->editor()->loader(), &EditorDocumentLoader::launchActionRun, &first->editor()->loader(), [&actions](const EditorLaunchAction& a) { actions.push_back(a); });
    const QString dotted = QDir(env.root()).filePath(QStringLiteral("sub/../doc.pdf"));
    // The folder must exist: the system walks through "sub" before it goes up again, so the path
    // would not resolve without it.
    QDir(env.root()).mkpath(QStringLiteral("sub"));
    EXPECT_EQ(launcher.open(dotted, EditorLaunchAction::pageManager()), first);
    const QString link = QDir(env.root()).filePath(QStringLiteral("link.pdf"));
    ASSERT_TRUE(QFile::link(pdf, link));
    // A hard link has a path of its own that resolves to itself, so comparing resolved paths
    // cannot match it with doc.pdf; the identity of the file itself has to be compared.
    const QString hardLink = QDir(env.root()).filePath(QStringLiteral("also.pdf"));
    ASSERT_EQ(::link(QFile::encodeName(pdf).constData(), QFile::encodeName(hardLink).constData()), 0);
    EXPECT_EQ(launcher.open(hardLink), first);
    // Opened last on purpose: the check of the recent documents below expects the name used here,
    // link.pdf, and not the name of the file it points to.
    EXPECT_EQ(launcher.open(link), first);
    EXPECT_EQ(launcher.windows().size(), 2u);
    test::waitFor([&] { return !actions.empty(); });
    // One action exactly: the openings through the two links carried none and must not add to the
    // list.
    ASSERT_EQ(actions.size(), size_t(1));
    EXPECT_EQ(actions.front(), EditorLaunchAction::pageManager());
    EXPECT_EQ(QFileInfo(RecentDocuments::recentDocuments().first()).fileName(), QStringLiteral("link.pdf"));

    // Closing forgets the window and says so once.
    QSignalSpy closed(&launcher, &EditorLauncher::editorDidClose);
    first->close();
    // Counted straight after close() without running the event loop, so the launcher has to report
    // the closing during the call.
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(launcher.windows().size(), 1u);
}

// Files that cannot be opened say so; none of them gets a window (no blank
// stand-in) or a place among the recent documents. Once it is known, off
// the UI thread, how many pages Repair would recover of a file that does
// not open, the message offers Repair where that is any.
TEST_F(ShellTest, FilesThatDoNotOpenSaySoAndStayOutOfTheRecents)
{
    EditorLauncher& launcher = EditorLauncher::shared();
    // The launcher outlives this test: its prompts are given back at the end.
    struct Restore {
        // The reference is declared before the copy because members are initialised in that order,
        // and the copy is read through it. The destructor also runs when an ASSERT leaves the test
        // early. That matters because the prompts set below capture local variables and must not
        // stay in the launcher.
        EditorDocumentOpener& opener;
        EditorDocumentOpener saved = opener;
        ~Restore() { opener = saved; }
    } restore{launcher.opener()};
    const QByteArray valid = test::PdfFixtureBuilder().addPages(2).build();
    const QString protectedPath = writePdf(QStringLiteral("locked-source.pdf"));
    PdfWriteOptions lock;
    lock.encryption = PdfEncryption::Aes256;
    lock.userPassword = lock.ownerPassword = QStringLiteral("right");
    // A failed write becomes an empty array here, which the next assertion catches before the
    // bytes are used as a test case.
    const QByteArray locked = PdfDocument::openFile(protectedPath).value().writeToData(lock).valueOr({});
    ASSERT_FALSE(locked.isEmpty());

    QFile garbled(QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/page-tree-root-garbled.pdf"));
    ASSERT_TRUE(garbled.open(QIODevice::ReadOnly));
    const QByteArray garbledRoot = garbled.readAll();
    const struct {
        const char* name;
        QByteArray bytes;
        QStringList typed; // answers to the password prompts; then Cancel
        QStringList prompts;
        int repairable; // pages Repair would recover, offered with the message; -1: no such message
    } cases[] = {
        {"text named .pdf", "this is not a PDF, only text\n", {}, {}, 0},
        {"empty file", QByteArray(), {}, {}, 0},
        {"truncated PDF", valid.left(valid.indexOf("3 0 obj")), {}, {}, 0},
        // The root of the page tree does not parse; Repair reads its objects again.
        {"a page tree whose root does not parse", garbledRoot, {}, {}, 1},
        {"wrong password, then Cancel",
         locked,
         {QStringLiteral("wrong")},
         {Strings::passwordOpenMsg(), Strings::passwordWrongMsg()},
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that the check for an empty list at the end speaks of this
        // file alone.
        RecentDocuments::clearRecentDocuments();
        const QString path = QDir(env.root()).filePath(QStringLiteral("bad.pdf"));
        QFile::remove(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        QStringList prompts, errors;
        std::vector<std::pair<QString, int>> unopenable;
        QStringList answers = c.typed;
        // Each prompt is recorded before it is answered, and a missing answer stands for Cancel.
        // In the password case the first prompt gets "wrong", the second finds the list empty and
        // cancels, so two messages are expected: the plain one, then the one for a wrong password.
        launcher.opener().askPassword = [&](const QString& message) -> std::optional<QString> {
            prompts.append(message);
            return answers.isEmpty() ? std::nullopt : std::optional<QString>(answers.takeFirst());
        };
        launcher.opener().showError = [&](const QString& message) { errors.append(message); };
        launcher.opener().showUnopenable = [&](const QString& file, int pages) {
            unopenable.emplace_back(file, pages);
        };
        EXPECT_EQ(launcher.open(path), nullptr);
        EXPECT_TRUE(launcher.windows().empty());
        EXPECT_EQ(prompts, c.prompts);
        EXPECT_TRUE(errors.isEmpty());
        if (c.repairable >= 0) {
            // open() has already returned null by now; the message follows once the recoverable
            // pages have been counted.
            test::waitFor([&] { return !unopenable.empty(); });
            ASSERT_EQ(unopenable.size(), size_t(1));
            EXPECT_EQ(unopenable[0].first, path);
            // Zero is checked exactly, since the message is still shown but with nothing to
            // recover. For a repairable file the number is only a lower bound.
            if (c.repairable == 0)
                EXPECT_EQ(unopenable[0].second, 0);
            else
                EXPECT_GE(unopenable[0].second, c.repairable);
        } else {
            // There is no event to wait for when nothing should happen, so a message that came
            // late is given a moment to show up.
            QTest::qWait(50);
            EXPECT_TRUE(unopenable.empty());
        }
        EXPECT_TRUE(RecentDocuments::recentDocuments().isEmpty());
    }

    // The right password after a wrong one opens it, and the editor keeps
    // the password for its saves.
    const QString path = QDir(env.root()).filePath(QStringLiteral("locked.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(locked);
    file.close();
    // One answer for each of the two prompts expected: the wrong password, then the right one.
    QStringList answers{QStringLiteral("wrong"), QStringLiteral("right")};
    launcher.opener().askPassword = [&](const QString&) -> std::optional<QString> { return answers.takeFirst(); };
    EditorWindowController* window = launcher.open(path);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->editor()->document().pageCount(), 1);
    EXPECT_EQ(window->editor()->session().currentUserPassword, QStringLiteral("right"));
    EXPECT_EQ(QFileInfo(RecentDocuments::recentDocuments().value(0)).fileName(), QStringLiteral("locked.pdf"));
}

// A file that does not open but that Repair recovers is said to be damaged,
// with Repair offered: chosen, the repaired copy goes into Documents and
// opens in an editor, with the pages Poppler reads of the file. Run in the
// program's event loop, where closing its last window ends it: the process
// stays for the repair although the message was its only window, as when
// the file was given on the command line.
TEST_F(ShellTest, ADamagedFileThatDoesNotOpenOpensThroughRepair)
{
    DAVU_REQUIRE_TOOLS("pdftotext");
    EditorLauncher& launcher = EditorLauncher::shared();
    const QString path = QDir(env.root()).filePath(QStringLiteral("garbled.pdf"));
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/page-tree-root-garbled.pdf"), path));
    // Makes sure of the starting point: if the file opened directly, the repair path below would
    // prove nothing.
    ASSERT_FALSE(PdfDocument::openFile(path).ok());
    // Poppler's reading of the damaged file is the independent reference that the repaired copy is
    // compared with.
    const QStringList poppler = test::popplerPageTexts(path, 2);
    ASSERT_EQ(poppler, (QStringList{QStringLiteral("Page 1"), QStringLiteral("Page 2")}));

    QStringList seen;
    QTimer answer;
    // A modal message blocks the code that shows it but keeps handling events, so a repeating
    // timer can find the box and answer it from inside. Ticks with no visible box do nothing.
    QObject::connect(&answer, &QTimer::timeout, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        seen.append(box->text() + QLatin1Char('|') + box->informativeText());
        for (QAbstractButton* button : box->buttons()) {
            // A button's text may hold an ampersand marking its shortcut key; QAction's iconText()
            // strips it, so the label can be compared with the plain string.
            if (QAction(button->text()).iconText() == Strings::savePagesLostRepair()) {
                button->click();
                return;
            }
        }
        // Without a Repair button the box is still closed, so that the loop is not held up. Its
        // text has been recorded by then for the checks below.
        box->reject();
    });
    // The loop ends on its own (0) if the program would have ended; else
    // with 2 a while after the repaired file opened, or with 1 when it never
    // opens.
    constexpr int stayed = 2;
    QTimer opened;
    opened.setSingleShot(true);
    QObject::connect(&opened, &QTimer::timeout, [] { QApplication::exit(stayed); });
    QTimer waiting;
    QObject::connect(&waiting, &QTimer::timeout, [&launcher, &opened] {
        // The isActive() test matters: this runs every 20 ms, and starting the 200 ms timer again
        // each time would put off its timeout for ever. The delay gives the program time to end by
        // itself, if it were going to.
        if (!launcher.windows().empty() && !opened.isActive())
            opened.start(200);
    });
    QTimer never;
    never.setSingleShot(true);
    QObject::connect(&never, &QTimer::timeout, [] { QApplication::exit(1); });
    answer.start(20);
    waiting.start(20);
    // An upper bound of 30 seconds, so a repair that never opens a window ends the test with 1
    // instead of hanging it.
    never.start(30000);
    // Queued, so that the message is shown once exec() is running; the closing of the last window
    // can only end a loop that has started.
    QTimer::singleShot(0, &answer, [&launcher, path] { launcher.showUnopenable(path, 2); });
    const int ended = QApplication::exec();
    answer.stop();
    waiting.stop();
    never.stop();
    opened.stop();
    EXPECT_EQ(ended, stayed) << "the process ended before the repaired file opened";

    ASSERT_EQ(launcher.windows().size(), 1u);
    // Each box answered adds one entry, so this also proves that no second message followed the
    // offer of repair.
    ASSERT_EQ(seen.size(), 1) << seen.join(u" / ").toStdString();
    // The message names the file without its folder, and the added text carries the page count of
    // 2 passed in above.
    EXPECT_EQ(seen[0], Strings::format(Strings::openDamagedMessage(), QStringLiteral("garbled.pdf")) + QLatin1Char('|')
                           + Strings::format(Strings::openRepairRecovers(), 2));
    const EditorViewController& editor = *launcher.windows().front()->editor();
    const QString repaired = editor.pdfFileURL();
    EXPECT_EQ(QFileInfo(repaired).absolutePath(), QFileInfo(env.documents()).absoluteFilePath());
    ASSERT_EQ(editor.document().pageCount(), poppler.size());
    // Runs of white space are collapsed before comparing, since two readers may space the same
    // text differently.
    for (int i = 0; i < poppler.size(); ++i)
        EXPECT_EQ(editor.document().page(i).string().simplified(), poppler[i]) << "page " << i + 1;
    // The copy on disk is read by Poppler as well, so the repair is not judged by the program's
    // own reader alone.
    EXPECT_EQ(test::popplerPageTexts(repaired, 2), poppler);
}

TEST_F(ShellTest, LaunchActionRunsAfterTheDocumentLoads)
{
    const QString pdf = writePdf(QStringLiteral("act.pdf"));
    // Built directly, not through the launcher, so the window is not in the launcher's list and
    // ends with this scope.
    EditorWindowController window(pdf, {PdfDocument::openFile(pdf).value(), std::nullopt},
                                  EditorLaunchAction::signature());
    std::vector<EditorLaunchAction> actions;
    // Connected after the constructor has returned and still expected to see the signal, so the
    // action must not run during construction.
    QObject::connect(&window.editor()->loader(), &EditorDocumentLoader::launchActionRun, &window.editor()->loader(), [&actions](const EditorLaunchAction& a) { actions.push_back(a); });
    test::waitFor([&] { return !actions.empty(); });
    ASSERT_EQ(actions.size(), size_t(1));
    EXPECT_EQ(actions.front(), EditorLaunchAction::signature());
    // The pending action is cleared once it has run, so nothing is left to run a second time.
    EXPECT_FALSE(window.editor()->loader().launchAction.has_value());
}
