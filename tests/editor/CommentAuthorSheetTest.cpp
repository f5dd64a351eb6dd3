/*
 * Drives the name sheet through its own widgets and checks both what it hands back and what the
 * settings hold afterwards. The sheet only reports a Save with the raw text or a Skip. In the
 * table test that result is passed on to CommentAuthor::storeAnswer, after which the name is read
 * back, while the last test lets askForName present the sheet and store the answer in one call.
 * The middle test checks the opened sheet's wording, layout and focus, and that its first answer
 * is final.
 */
#include "editor/CommentAuthorSheet.h"

#include "design/ChromeIconButton.h"
#include "design/DSButton.h"
#include "design/DSInputField.h"
#include "model/CommentAuthor.h"
#include "platform/core/Settings.h"
#include "support/TempEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace davu;

namespace {

enum class Answer { saveButton, returnKey, skipButton, escapeKey, closeButton };

struct AnswerCase {
    const char* name;
    // An empty optional leaves the key absent, which is not the same as storing an empty string.
    std::optional<QString> stored; // name in the settings before the sheet opens
    QString typed;                 // replaces the field's text before answering
    Answer answer;
    std::optional<QString> expected; // name read back afterwards
};

class CommentAuthorSheetTest : public ::testing::Test {
protected:
    // Reads the key directly instead of through currentName, so blanks or an empty string left in
    // the settings would show even if currentName tidied them while reading.
    static std::optional<QString> rawStoredName()
    {
        return Settings::shared().string(QString::fromLatin1(CommentAuthor::nameKey));
    }

    // Keys go to the editor inside the field, where the user's focus is, so Return and Escape have
    // to find their way from there to the sheet.
    static void answer(CommentAuthorSheet& sheet, Answer how)
    {
        switch (how) {
        case Answer::saveButton: QTest::mouseClick(sheet.saveButton(), Qt::LeftButton); break;
        case Answer::returnKey: QTest::keyClick(sheet.field()->editor(), Qt::Key_Return); break;
        case Answer::skipButton: QTest::mouseClick(sheet.skipButton(), Qt::LeftButton); break;
        case Answer::escapeKey: QTest::keyClick(sheet.field()->editor(), Qt::Key_Escape); break;
        case Answer::closeButton: QTest::mouseClick(sheet.closeButton(), Qt::LeftButton); break;
        }
    }

    test::TempEnvironment m_env;
};

} // namespace

TEST_F(CommentAuthorSheetTest, AnswerIsStoredAsTheUserGaveIt)
{
    // For example, "  Reviewer  " leaves the sheet with its blanks and is stored as "Reviewer",
    // while "  \n " trims to nothing and so removes "Old". The dismissing rows type "Typed" so
    // that a draft stored by mistake would differ from the expected name.
    const AnswerCase cases[] = {
        {"save trims blanks", std::nullopt, QStringLiteral("  Reviewer  "), Answer::saveButton, QStringLiteral("Reviewer")},
        {"return key saves", std::nullopt, QStringLiteral("Ann\t"), Answer::returnKey, QStringLiteral("Ann")},
        {"save replaces old name", QStringLiteral("Old"), QStringLiteral("New"), Answer::saveButton, QStringLiteral("New")},
        {"save empty removes name", QStringLiteral("Old"), QString(), Answer::saveButton, std::nullopt},
        {"save blanks removes name", QStringLiteral("Old"), QStringLiteral("  \n "), Answer::returnKey, std::nullopt},
        {"skip keeps name", QStringLiteral("Old"), QStringLiteral("Typed"), Answer::skipButton, QStringLiteral("Old")},
        {"escape keeps name", QStringLiteral("Old"), QStringLiteral("Typed"), Answer::escapeKey, QStringLiteral("Old")},
        {"close keeps name", QStringLiteral("Old"), QStringLiteral("Typed"), Answer::closeButton, QStringLiteral("Old")},
        {"skip without a name", std::nullopt, QStringLiteral("Typed"), Answer::skipButton, std::nullopt},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one fixture and so the same settings. An asked mark left by the previous
        // row would let the wasAsked check pass without this row's answer setting it, and a
        // leftover name would spoil the rows that start without one.
        Settings::shared().remove(QString::fromLatin1(CommentAuthor::askedKey));
        Settings::shared().remove(QString::fromLatin1(CommentAuthor::nameKey));
        if (c.stored)
            Settings::shared().setString(QString::fromLatin1(CommentAuthor::nameKey), *c.stored);

        CommentAuthorSheet sheet(CommentAuthor::currentName().value_or(QString()));
        // Optional, so that a sheet that was never dismissed can be told from any response code.
        std::optional<int> dismissed;
        sheet.onDismiss = [&dismissed](int response) { dismissed = response; };
        sheet.present(nullptr);
        // Blanks, tabs and line breaks cannot all be typed, so they are pasted in as the user would.
        sheet.field()->setText(c.typed);
        answer(sheet, c.answer);

        // No events are processed after the answer, so the dismissal must have happened within the
        // click or key press itself.
        ASSERT_TRUE(dismissed.has_value());
        const bool saved = c.answer == Answer::saveButton || c.answer == Answer::returnKey;
        EXPECT_EQ(*dismissed, saved ? DSSheetController::responseOK : DSSheetController::responseCancel);
        if (saved) {
            ASSERT_TRUE(std::holds_alternative<CommentAuthorSheet::Save>(sheet.result()));
            EXPECT_EQ(std::get<CommentAuthorSheet::Save>(sheet.result()).text, c.typed); // untrimmed in the sheet
        } else {
            EXPECT_TRUE(std::holds_alternative<CommentAuthorSheet::Skip>(sheet.result()));
        }

        CommentAuthor::storeAnswer(sheet.result());
        EXPECT_EQ(CommentAuthor::currentName(), c.expected);
        EXPECT_EQ(rawStoredName(), c.expected); // stored trimmed, or the key removed
        // Skipping counts as having been asked too, even when no name is stored.
        EXPECT_TRUE(CommentAuthor::wasAsked());
    }
}

TEST_F(CommentAuthorSheetTest, OpensWithStoredNameSelectedAndFocused)
{
    CommentAuthorSheet sheet(QStringLiteral("Reviewer"));
    sheet.present(nullptr);
    // Focus arrives through events, so they are delivered before it is checked.
    QApplication::processEvents();

    EXPECT_EQ(sheet.sheetTitle(), QStringLiteral("Display name for comments"));
    EXPECT_FALSE(sheet.subtitleLabel()->isVisible());
    EXPECT_EQ(sheet.sheetWidth(), 420);
    EXPECT_NE(sheet.closeButton(), nullptr);
    EXPECT_EQ(sheet.messageLabel()->text(),
              QStringLiteral("This name is saved in the comments and markups you add, so others can see who made "
                             "them. You can change it in Settings."));
    EXPECT_EQ(sheet.messageLabel()->width(), 380);
    EXPECT_EQ(sheet.field()->editor()->placeholderText(), QStringLiteral("Your name"));
    EXPECT_EQ(sheet.field()->text(), QStringLiteral("Reviewer"));
    // With the whole name selected, the first key typed replaces it.
    EXPECT_EQ(sheet.field()->editor()->selectedText(), QStringLiteral("Reviewer"));
    EXPECT_TRUE(sheet.field()->editor()->hasFocus());
    // Skip then Save, right to left as the footer reads.
    const auto buttons = sheet.footerRight()->arrangedSubviews();
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0], sheet.skipButton());
    EXPECT_EQ(buttons[1], sheet.saveButton());
    EXPECT_EQ(sheet.skipButton()->label()->text(), QStringLiteral("Skip"));
    EXPECT_EQ(sheet.saveButton()->label()->text(), QStringLiteral("Save"));
    EXPECT_EQ(sheet.saveButton()->style(), DSButton::Style::primary);
    EXPECT_EQ(sheet.skipButton()->style(), DSButton::Style::secondary);

    // Only the first answer counts: a later Save does not turn a skip into a save.
    QTest::mouseClick(sheet.skipButton(), Qt::LeftButton);
    sheet.save();
    EXPECT_TRUE(std::holds_alternative<CommentAuthorSheet::Skip>(sheet.result()));

    // Unset in a normal run. The picture needs a fresh sheet because the one above is already
    // answered, and a failed write goes unnoticed since the result of save is ignored.
    const QString shotDir = qEnvironmentVariable("DAVU_SHEET_SHOT");
    if (!shotDir.isEmpty()) {
        CommentAuthorSheet shown(QStringLiteral("Reviewer"));
        shown.present(nullptr);
        QApplication::processEvents();
        shown.view()->window()->grab().save(QDir(shotDir).filePath(QStringLiteral("comment-author-sheet.png")));
        shown.skip();
    }
}

// askForName blocks until the sheet is answered, so the answer has to be queued before the call.
// The zero timer fires once an event loop runs.
TEST_F(CommentAuthorSheetTest, AskForNameRunsModallyAndStoresTheAnswer)
{
    Settings::shared().setString(QString::fromLatin1(CommentAuthor::nameKey), QStringLiteral("Old"));
    // Stays empty when no field is found, which fails the comparison with "Old" below.
    QString seen;
    // Answers the sheet once its modal loop is running.
    QTimer::singleShot(0, [&seen] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* sheetPanel = dynamic_cast<SheetPanel*>(w);
            if (!sheetPanel || !sheetPanel->isVisible())
                continue;
            // The design views carry no meta-object of their own, so findChild cannot tell them apart.
            DSInputField* field = nullptr;
            // Each failed cast sets the field back to null, so it is non-null after the loop only
            // if a match ended it.
            for (QWidget* child : sheetPanel->findChildren<QWidget*>())
                if ((field = dynamic_cast<DSInputField*>(child)))
                    break;
            if (!field)
                continue;
            seen = field->text();
            field->setText(QStringLiteral("  Bo  "));
            QTest::keyClick(field->editor(), Qt::Key_Return);
            // Leaves at once, since the answer may have destroyed widgets still in the list, and
            // the fallback below must not close anything else.
            return;
        }
        // No sheet found: end whatever modal loop is running so the test fails instead of hanging.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    CommentAuthor::askForName(nullptr);
    EXPECT_EQ(seen, QStringLiteral("Old"));
    EXPECT_EQ(CommentAuthor::currentName(), QStringLiteral("Bo"));
    EXPECT_TRUE(CommentAuthor::wasAsked());
}
