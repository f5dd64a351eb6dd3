// The password command end to end: a password set through the editor's
// sheets is written by the next save, and removing it saves an open file.
#include "editor/EditorViewController.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorSecurityController.h"
#include "design/DSButton.h"
#include "design/DSInputField.h"
#include "editor/sheets/DSMessageSheet.h"
#include "editor/sheets/PasswordManageSheet.h"
#include "editor/sheets/PasswordSetSheet.h"
#include "editor/sheets/PasswordUnlockSheet.h"

#include "editor/ShownEditor.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QProcess>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace davu;

namespace {

int run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class EditorPasswordTest : public ::testing::Test, public test::ShownEditor {
protected:
    test::TempEnvironment env;
    QString path;
    QStringList seen; // the sheets in the order they came

    void SetUp() override
    {
        path = env.root() + QStringLiteral("/p.pdf");
        test::PdfFixtureBuilder pdf;
        pdf.addPage({.lines = {QStringLiteral("Protected words")}});
        open(path, pdf.build());
        QObject::disconnect(editor.get(), &EditorViewController::sheetShown, nullptr, nullptr);
        QObject::connect(editor.get(), &EditorViewController::sheetShown, editor.get(), [this](DSSheetController& shown) {
            DSSheetController* sheet = &shown;
            QTimer::singleShot(0, sheet, [this, sheet] { answer(sheet); });
        });
    }

    QString typed; // what the current-password check receives
    std::optional<PasswordManageSheet::Result> manageChoice;

    void answer(DSSheetController* sheet)
    {
        if (auto* set = dynamic_cast<PasswordSetSheet*>(sheet)) {
            seen << QStringLiteral("set");
            for (DSInputField* field : {set->newField(), set->confirmField()})
                QTest::keyClicks(field->editor(), QStringLiteral("Open Sesame 1"));
            set->primaryButton()->click();
        } else if (auto* message = dynamic_cast<DSMessageSheet*>(sheet)) {
            seen << QStringLiteral("message");
            message->okButton()->click();
        } else if (auto* manage = dynamic_cast<PasswordManageSheet*>(sheet)) {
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
    editor->performMenuCommand(MenuCommand::of(CommandId::password));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("set"), QStringLiteral("message")}));
    EXPECT_TRUE(editor->hasEdits());
    ASSERT_TRUE(editor->saveController().saveInPlaceAfterLoad());
    EXPECT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), path}), 0);
    const QString out = env.root() + QStringLiteral("/page");
    EXPECT_NE(run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), path, out}), 0);
    EXPECT_EQ(run(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-png"), QStringLiteral("-upw"), QStringLiteral("Open Sesame 1"), path, out}),
              0);

    // The check compares letter case exactly: a wrong case changes nothing.
    seen.clear();
    manageChoice = PasswordManageSheet::Result::remove;
    typed = QStringLiteral("open sesame 1");
    editor->security().passwordCommand();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("manage"), QStringLiteral("check")}));
    EXPECT_EQ(editor->session().currentUserPassword, QStringLiteral("Open Sesame 1"));

    seen.clear();
    typed = QStringLiteral("Open Sesame 1");
    editor->security().passwordCommand();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("manage"), QStringLiteral("check"), QStringLiteral("message")}));
    EXPECT_FALSE(editor->session().currentUserPassword);
    ASSERT_TRUE(editor->saveController().saveInPlaceAfterLoad());
    EXPECT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), path}), 2);
}

// A file opened with its own protection keeps it on a plain save; the
// password commands replace it: a changed password is the one the saved file
// opens with (the old one no longer does), a removed one leaves it open.
TEST_F(EditorPasswordTest, ThePasswordCommandsReplaceTheProtectionAFileWasOpenedWith)
{
    struct Case {
        const char* name;
        QStringList encryption; // qpdf's arguments after the two passwords
    };
    const Case cases[] = {
        {"AES-256, printing and changes forbidden", {"256", "--print=none", "--modify=none", "--"}},
        {"RC4 128-bit", {"128", "--use-aes=n", "--"}},
    };
    const auto opens = [this](const QString& file, const QString& password) {
        return run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("1"),
                                                QStringLiteral("-upw"), password, file,
                                                env.root() + QStringLiteral("/page")})
            == 0;
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString locked = env.root() + QStringLiteral("/locked%1.pdf").arg(++index);
        ASSERT_EQ(run(QStringLiteral("qpdf"), QStringList{QStringLiteral("--allow-weak-crypto"), path,
                                                          QStringLiteral("--encrypt"), QStringLiteral("user"),
                                                          QStringLiteral("owner")}
                                                  + c.encryption + QStringList{locked}),
                  0);
        editor = std::make_unique<EditorViewController>();
        auto opened = PdfDocument::openFile(locked);
        ASSERT_TRUE(opened.ok());
        ASSERT_TRUE(opened.value().unlock(QStringLiteral("user")));
        editor->loader().setPendingDocument(std::move(opened).value());
        editor->setPdfFileURL(locked);
        editor->session().currentUserPassword = QStringLiteral("user");
        editor->loader().loadPendingDocument();
        ASSERT_TRUE(QTest::qWaitFor([this] { return editor->loader().isLoaded(); }, 10000));
        QObject::disconnect(editor.get(), &EditorViewController::sheetShown, nullptr, nullptr);
        QObject::connect(editor.get(), &EditorViewController::sheetShown, editor.get(), [this](DSSheetController& shown) {
            DSSheetController* sheet = &shown;
            QTimer::singleShot(0, sheet, [this, sheet] { answer(sheet); });
        });

        seen.clear();
        manageChoice = PasswordManageSheet::Result::change;
        typed = QStringLiteral("user");
        editor->security().passwordCommand();
        EXPECT_EQ(seen, (QStringList{QStringLiteral("manage"), QStringLiteral("check"), QStringLiteral("set"),
                                     QStringLiteral("message")}));
        ASSERT_TRUE(editor->saveController().saveInPlaceAfterLoad());
        EXPECT_TRUE(opens(locked, QStringLiteral("Open Sesame 1")));
        EXPECT_FALSE(opens(locked, QStringLiteral("user")));

        seen.clear();
        manageChoice = PasswordManageSheet::Result::remove;
        typed = QStringLiteral("Open Sesame 1");
        editor->security().passwordCommand();
        EXPECT_EQ(seen, (QStringList{QStringLiteral("manage"), QStringLiteral("check"), QStringLiteral("message")}));
        ASSERT_TRUE(editor->saveController().saveInPlaceAfterLoad());
        EXPECT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--requires-password"), locked}), 2);
        EXPECT_EQ(run(QStringLiteral("qpdf"), {QStringLiteral("--check"), locked}), 0);
    }
}
