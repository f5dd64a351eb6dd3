// The password controller with the save controller beside it, built from
// the session's pieces: a password set through its sheets is written by the
// next save, and removing or changing it replaces the protection the file
// had.
#include "editor/EditorSaveController.h"
#include "editor/EditorSecurityController.h"
#include "design/DSButton.h"
#include "design/DSInputField.h"
#include "editor/sheets/DSMessageSheet.h"
#include "editor/sheets/PasswordManageSheet.h"
#include "editor/sheets/PasswordSetSheet.h"
#include "editor/sheets/PasswordUnlockSheet.h"

#include "editor/SessionPieces.h"
#include "editor/ShownEditor.h"
#include "editor/WindowEditMarks.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace davu;

namespace {

// A tool that crashes comes back as -1, which matches neither of the codes 0 and 2 the tests
// expect by value.
int runPasswordTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // The -1 lifts QProcess's default time limit, so the exit code is not read while a slow tool
    // is still running.
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// One opened document: the password and save controllers on its session,
// the sheets over a window of their own.
struct PasswordTestPieces {
    // The order of these members matters: both controllers are built on `pieces.session`, and
    // `security` also takes `host`, so those two come first and are destroyed last.
    test::SessionPieces pieces;
    QWidget host;
    EditorSecurityController security{pieces.session, &host};
    EditorSaveController save{pieces.session};

    PasswordTestPieces()
    {
        // Without this the password menu command run through `pieces.commands` would not reach
        // `security`.
        security.registerCommands(pieces.commands);
        test::answerSaveAsTheWindowDoes(pieces.session, pieces.loader, save);
    }
};

class EditorPasswordTest : public ::testing::Test {
protected:
    test::TempEnvironment env; // the files outlive each opened document
    QString path;
    std::unique_ptr<PasswordTestPieces> opened;
    QStringList seen; // the sheets and messages in the order they came
    // Opening another document does not reset this count; it runs on through a test, as in 1,
    // still 1, then 2.
    int editsHeard = 0;

    void SetUp() override
    {
        path = env.root() + QStringLiteral("/p.pdf");
        test::PdfFixtureBuilder pdf;
        pdf.addPage({.lines = {QStringLiteral("Protected words")}});
        ASSERT_TRUE(pdf.writeTo(path));
        open(path);
    }

    // The lambdas connected in `open` write to `seen` and `editsHeard`, which are declared after
    // `opened` and would be destroyed before it, so the document is closed here while they still
    // exist.
    void TearDown() override { opened.reset(); }

    // A fresh session on `file`, unlocked with `password` if it asks.
    void open(const QString& file, const QString& password = {})
    {
        // The old document goes before the new one is built; the assignment alone would build the
        // second while the first was still open.
        opened.reset();
        opened = std::make_unique<PasswordTestPieces>();
        EditorSecurityController& security = opened->security;
        QObject::connect(&security, &EditorSecurityController::sheetShown, &security, [this](DSSheetController& shown) {
            DSSheetController* sheet = &shown;
            // The zero timer answers from the event loop, once the signal's emission has returned.
            // With the sheet as its context, the timer is dropped if the sheet is destroyed first.
            QTimer::singleShot(0, sheet, [this, sheet] { answer(sheet); });
        });
        QObject::connect(&security, &EditorSecurityController::messageRequested, &security,
                         [this] { seen << QStringLiteral("message"); });
        QObject::connect(&security, &EditorSecurityController::edited, &security, [this] { ++editsHeard; });
        // Set before the file is opened, since opening is what asks. The password is captured by
        // value because the callback outlives this call; an empty or refused one gives nullopt.
        opened->pieces.session.requestPassword =
            [password](const std::function<bool(const QString&)>& unlock) -> std::optional<QString> {
            return !password.isEmpty() && unlock(password) ? std::optional(password) : std::nullopt;
        };
        opened->pieces.open(file);
    }

    EditorDocumentSession& session() const { return opened->pieces.session; }

    // This and `manageChoice` are read only when a sheet is answered, so a test sets them before
    // it runs the command.
    QString typed; // what the current-password check receives
    std::optional<PasswordManageSheet::Result> manageChoice;

    // Plays the user: the sheet's type decides what is typed and clicked, and its name goes into
    // `seen` first. A sheet of some other type is neither recorded nor closed.
    void answer(DSSheetController* sheet)
    {
        if (auto* set = dynamic_cast<PasswordSetSheet*>(sheet)) {
            seen << QStringLiteral("set");
            // Both fields get the same text so that they agree; every password set in these tests
            // is therefore "Open Sesame 1".
            for (DSInputField* field : {set->newField(), set->confirmField()})
                QTest::keyClicks(field->editor(), QStringLiteral("Open Sesame 1"));
            set->primaryButton()->click();
        } else if (auto* message = dynamic_cast<DSMessageSheet*>(sheet)) {
            seen << QStringLiteral("message"); // how the window shows the controller's messages
            message->okButton()->click();
        } else if (auto* manage = dynamic_cast<PasswordManageSheet*>(sheet)) {
            // Anything but `remove`, an unset choice included, clicks the change button.
            seen << QStringLiteral("manage");
            (manageChoice == PasswordManageSheet::Result::remove ? manage->removeButton() : manage->changeButton())
                ->click();
        } else if (auto* check = dynamic_cast<PasswordUnlockSheet*>(sheet)) {
            seen << QStringLiteral("check");
            QTest::keyClicks(check->field()->editor(), typed);
            check->submit();
            if (!check->finishedResponse())
                check->cancelButton()->click(); // a wrong password keeps it open: give up
        }
    }
};

} // namespace

TEST_F(EditorPasswordTest, SetPasswordIsWrittenBySaveAndRemovingItOpensTheFile)
{
    // The file has no password yet, so the set sheet comes at once, with no manage or check sheet
    // before it.
    ASSERT_TRUE(opened->pieces.commands.performMenuCommand(MenuCommand::of(CommandId::password)));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("set"), QStringLiteral("message")}));
    EXPECT_EQ(editsHeard, 1) << "a set password is an edit the next save writes";
    ASSERT_TRUE(opened->save.saveInPlaceAfterLoad());
    EXPECT_EQ(runPasswordTool(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), path}), 0);
    const QString out = env.root() + QStringLiteral("/page");
    // Fails without the password and succeeds with it just below, so the failure comes from the
    // protection and not from a broken file.
    EXPECT_NE(runPasswordTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), path, out}), 0);
    EXPECT_EQ(runPasswordTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-upw"),
                                                           QStringLiteral("Open Sesame 1"), path, out}),
              0);

    // The check compares letter case exactly: a wrong case changes nothing.
    seen.clear();
    manageChoice = PasswordManageSheet::Result::remove;
    typed = QStringLiteral("open sesame 1");
    opened->security.passwordCommand();
    // The list ends at the check: the refused password led to Cancel, so no message follows.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("manage"), QStringLiteral("check")}));
    EXPECT_EQ(session().currentUserPassword, QStringLiteral("Open Sesame 1"));
    EXPECT_EQ(editsHeard, 1);

    seen.clear();
    typed = QStringLiteral("Open Sesame 1");
    // `manageChoice` is still `remove`; only the typed password differs from the refused attempt.
    opened->security.passwordCommand();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("manage"), QStringLiteral("check"), QStringLiteral("message")}));
    EXPECT_FALSE(session().currentUserPassword);
    EXPECT_EQ(editsHeard, 2);
    ASSERT_TRUE(opened->save.saveInPlaceAfterLoad());
    // qpdf answers 2 here for a file that is not encrypted, against 0 above for one that needs a
    // password.
    EXPECT_EQ(runPasswordTool(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), path}), 2);
}

// A file opened with its own protection keeps it on a plain save; the
// password commands replace it: a changed password is the one the saved file
// opens with (the old one no longer does), a removed one leaves it open.
TEST_F(EditorPasswordTest, ThePasswordCommandsReplaceTheProtectionAFileWasOpenedWith)
{
    struct Case {
        const char* name;
        // Starts with the key length and ends with the "--" that closes qpdf's encryption options,
        // so the output file can follow it.
        QStringList encryption; // qpdf's arguments after the two passwords
    };
    const Case cases[] = {
        {"AES-256, printing and changes forbidden", {"256", "--print=none", "--modify=none", "--"}},
        {"RC4 128-bit", {"128", "--use-aes=n", "--"}},
    };
    const auto opens = [this](const QString& file, const QString& password) {
        return runPasswordTool(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"),
                                QStringLiteral("-upw"), password, file, env.root() + QStringLiteral("/page")})
               == 0;
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives locked1.pdf, then locked2.pdf. The saves go to these copies, so `path` stays an
        // unprotected source for the next case.
        const QString locked = env.root() + QStringLiteral("/locked%1.pdf").arg(++index);
        ASSERT_EQ(runPasswordTool(QStringLiteral("qpdf"),
                                  QStringList{QStringLiteral("--allow-weak-crypto"), path, QStringLiteral("--encrypt"),
                                              QStringLiteral("user"), QStringLiteral("owner")}
                                      + c.encryption + QStringList{locked}),
                  0);
        open(locked, QStringLiteral("user"));
        ASSERT_FALSE(session().pdfDocument.isLocked());
        // Only the user password is given, never the owner's; the commands are expected to work
        // even where the file forbids changes.
        ASSERT_EQ(session().currentUserPassword, QStringLiteral("user"));

        seen.clear();
        manageChoice = PasswordManageSheet::Result::change;
        typed = QStringLiteral("user");
        opened->security.passwordCommand();
        EXPECT_EQ(seen, (QStringList{QStringLiteral("manage"), QStringLiteral("check"), QStringLiteral("set"),
                                     QStringLiteral("message")}));
        ASSERT_TRUE(opened->save.saveInPlaceAfterLoad());
        EXPECT_TRUE(opens(locked, QStringLiteral("Open Sesame 1")));
        // The new password opening the file is not enough; the old one must fail too, or the first
        // protection would still be in force.
        EXPECT_FALSE(opens(locked, QStringLiteral("user")));

        seen.clear();
        manageChoice = PasswordManageSheet::Result::remove;
        // The check now wants the password set a moment ago, no longer the one the file was opened
        // with.
        typed = QStringLiteral("Open Sesame 1");
        opened->security.passwordCommand();
        EXPECT_EQ(seen, (QStringList{QStringLiteral("manage"), QStringLiteral("check"), QStringLiteral("message")}));
        ASSERT_TRUE(opened->save.saveInPlaceAfterLoad());
        EXPECT_EQ(runPasswordTool(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), locked}), 2);
        EXPECT_EQ(runPasswordTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), locked}), 0);
    }
}

// The window's Password item reaches the controller; the window shows its
// message as a sheet and marks the document edited.
TEST_F(EditorPasswordTest, TheWindowsPasswordItemRunsTheCommandAndShowsItsMessage)
{
    opened.reset();
    test::ShownEditor window;
    test::PdfFixtureBuilder pdf;
    pdf.addPages(1);
    window.open(env.root() + QStringLiteral("/window.pdf"), pdf.build());
    EditorViewController* editor = window.editor.get();
    // Drops whatever already listens for sheets on this window, so that each sheet is answered
    // once, by the lambda below.
    QObject::disconnect(editor, &EditorViewController::sheetShown, nullptr, nullptr);
    QObject::connect(editor, &EditorViewController::sheetShown, editor, [this](DSSheetController& shown) {
        DSSheetController* sheet = &shown;
        QTimer::singleShot(0, sheet, [this, sheet] { answer(sheet); });
    });
    EXPECT_TRUE(editor->performMenuCommand(MenuCommand::of(CommandId::password)));
    // Here "message" is recorded when `answer` meets a DSMessageSheet; in the other tests it comes
    // from the controller's `messageRequested` signal.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("set"), QStringLiteral("message")}));
    EXPECT_TRUE(editor->hasEdits());
    EXPECT_EQ(editor->session().currentUserPassword, QStringLiteral("Open Sesame 1"));
}
