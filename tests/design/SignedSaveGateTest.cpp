/*
 * Tests how a user is asked about saving a signed document and how a copy gets its name. The alert
 * sheet turns button presses into decision numbers, and askDecision() runs such an alert modally.
 * uniqueFileURL() finds the first free numbered name in a folder, which chooseCopyURL() offers in
 * a file dialog. Both modal calls block, so their tests queue a timer beforehand that finds the
 * open dialog among the top-level widgets and answers it.
 */
#include "design/DSButton.h"
#include "design/SignedSaveAlertSheet.h"
#include "design/SignedSaveGate.h"
#include "design/UniqueFileURL.h"
#include "strings/Strings.h"
#include "support/TempEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

namespace davu {
namespace {

TEST(SignedSaveAlertSheet, ButtonsInOrderGiveTheirDecisions)
{
    // Titles and decisions are matched by index. A decision belongs to its button's meaning, not
    // its position: without the discard button, cancel is the third button but still gives 3, and
    // 2 is left out.
    struct Case {
        bool allowDiscard;
        QStringList titles;
        QList<int> decisions;
    };
    const QList<Case> cases{
        {true,
         {Strings::moreSaveAsCopy(), Strings::signedDocOverwrite(), Strings::signedDocDiscard(), Strings::commonCancel()},
         {0, 1, 2, 3}},
        {false, {Strings::moreSaveAsCopy(), Strings::signedDocOverwrite(), Strings::commonCancel()}, {0, 1, 3}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < c.titles.size(); ++i) {
            // The first answer sticks, so each button needs a new sheet.
            SignedSaveAlertSheet sheet(c.allowDiscard);
            // Called for its effect: it builds the view, and with it the buttons read below.
            sheet.view();
            ASSERT_EQ(sheet.buttons().size(), c.titles.size());
            EXPECT_EQ(sheet.buttons()[i]->label()->text(), c.titles[i]);
            sheet.buttons()[i]->click();
            EXPECT_EQ(sheet.decision(), c.decisions[i]) << c.allowDiscard << " button " << i;
            // A second press after the answer changes nothing.
            sheet.buttons()[0]->click();
            EXPECT_EQ(sheet.decision(), c.decisions[i]);
        }
    }
    // Pins the typographic apostrophe, U+2019, which is easily lost when the text is edited.
    EXPECT_EQ(Strings::signedDocDiscard(), QString::fromUtf8("Don\u2019t Save"));
}

TEST(SignedSaveAlertSheet, EscapeAndClosingCancel)
{
    SignedSaveAlertSheet sheet(true);
    sheet.view();
    sheet.cancelOperation();
    EXPECT_EQ(sheet.decision(), SignedSaveGate::decisionCancel);

    // The modal path: the alert is answered while its loop runs.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* panel = qobject_cast<QDialog*>(w); panel && panel->isVisible())
                panel->reject();
        }
    });
    EXPECT_EQ(SignedSaveGate::askDecision(false), SignedSaveGate::decisionCancel);
}

TEST(UniqueFileURL, FirstFreeNumberedName)
{
    test::TempEnvironment env;
    const QString folder = env.root();
    // An empty file is enough, as only the name has to be taken.
    auto touch = [&](const QString& name) {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    const QString doc = QDir(folder).filePath(QStringLiteral("Contract.PDF"));
    // The document itself was never created, yet the name gets a number: the plain name is not
    // offered even when free. The suffix keeps its upper case.
    EXPECT_EQ(uniqueFileURL(doc, folder), QStringLiteral("Contract (1).PDF"));
    touch(QStringLiteral("Contract (1).PDF"));
    touch(QStringLiteral("Contract (2).PDF"));
    EXPECT_EQ(uniqueFileURL(doc, folder), QStringLiteral("Contract (3).PDF"));
    // A name without a suffix gets .pdf. In the next check only the last suffix is split off, so
    // "a.b.pdf" has the stem "a.b".
    EXPECT_EQ(uniqueFileURL(QDir(folder).filePath(QStringLiteral("notes")), folder), QStringLiteral("notes (1).pdf"));
    EXPECT_EQ(uniqueFileURL(QDir(folder).filePath(QStringLiteral("a.b.pdf")), folder), QStringLiteral("a.b (1).pdf"));
}

TEST(SignedSaveGate, CopyDialogSuggestsTheFirstFreeNameBesideTheDocument)
{
    test::TempEnvironment env;
    const QString folder = env.root();
    const QString doc = QDir(folder).filePath(QStringLiteral("Signed.pdf"));
    QFile(doc).open(QIODevice::WriteOnly);
    QFile(QDir(folder).filePath(QStringLiteral("Signed (1).pdf"))).open(QIODevice::WriteOnly);

    // Both rounds expect "Signed (2).pdf", so accepting in the first must not create the file;
    // otherwise the second would suggest (3).
    for (const bool accept : {true, false}) {
        QString suggested;
        QTimer::singleShot(50, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QFileDialog*>(w); dialog && dialog->isVisible()) {
                    // value(0) gives an empty string when nothing is selected, where indexing
                    // would be invalid.
                    suggested = dialog->selectedFiles().value(0);
                    // accept() is protected in QFileDialog, so it is invoked by name as a slot;
                    // reject() is public and can be called directly.
                    if (accept)
                        QMetaObject::invokeMethod(dialog, "accept");
                    else
                        dialog->reject();
                }
            }
        });
        const auto chosen = SignedSaveGate::chooseCopyURL(doc);
        EXPECT_EQ(suggested, QDir(folder).filePath(QStringLiteral("Signed (2).pdf")));
        if (accept)
            EXPECT_EQ(chosen, std::optional<QString>(suggested));
        else
            EXPECT_EQ(chosen, std::nullopt);
    }
}

} // namespace
} // namespace davu
