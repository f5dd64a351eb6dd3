// A save never replaces another save's work in silence: when the file at the
// document's path is no longer the one it read or last wrote (another window
// saved it, through the same name or another hard link of it, or another
// program replaced, wrote into, renamed or removed it), Save, closing and
// quitting ask or keep both; nothing of the user's edits is lost whatever
// they choose, and no second file is made under a name the file left.
#include "editor/EditorSaveController.h"
#include "interchange/PrivateKeys.h"
#include "model/AnnotationStore.h"
#include "model/ShapeAnnotation.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"

#include "SavePieces.h"
#include "support/FileBytes.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace davu;

namespace {

using Choice = EditorSaveController::ChangedFileChoice;

// Our annotations on page 1 of the file at `path`, by model id.
QSet<QUuid> ourAnnotationsIn(const QString& path)
{
    QSet<QUuid> ids;
    const PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    if (!opened.ok())
        return ids;
    for (const PdfAnnotation& annotation : opened.value().page(0).annotations()) {
        const QVariant id = annotation.value(PrivateKeys::modelId);
        if (id.isValid())
            ids.insert(QUuid::fromString(id.toString()));
    }
    return ids;
}

class EditorSaveChangedFileTest : public ::testing::Test {
protected:
    test::TempEnvironment env;
    QString folder = env.root() + QStringLiteral("/docs");
    QString doc = folder + QStringLiteral("/doc.pdf");
    QStringList asked; // the files the changed-file question named

    void SetUp() override
    {
        QDir().mkpath(folder);
        test::PdfFixtureBuilder builder;
        builder.addPages(2);
        ASSERT_TRUE(builder.writeTo(doc));
    }

    // A window's document on `path`, its changed-file question answered `choice`.
    std::unique_ptr<test::SavePieces> window(const QString& path, Choice choice = Choice::cancel)
    {
        auto pieces = std::make_unique<test::SavePieces>();
        pieces->open(path);
        pieces->prompts.changedFileChoice = [this, choice](const QString& named) {
            asked << named;
            return choice;
        };
        return pieces;
    }

    // A rectangle drawn in the window: its document is edited.
    static QUuid drawRectangle(test::SavePieces& window, qreal left)
    {
        ShapeAnnotation shape;
        static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(0, QRectF(left, 40, 100, 60));
        shape.startPoint = QPointF(left, 40);
        shape.endPoint = QPointF(left + 100, 100);
        window.store().addAnnotation(shape);
        window.session.hasEdits = true;
        return shape.id;
    }

    // Another program's save: a new file renamed over `path`.
    void replacedByAnotherProgram(const QString& path) const
    {
        test::PdfFixtureBuilder builder;
        builder.addPages(3);
        ASSERT_TRUE(builder.writeTo(path + QStringLiteral(".theirs")));
        ASSERT_TRUE(::rename(QFile::encodeName(path + QStringLiteral(".theirs")).constData(),
                             QFile::encodeName(path).constData())
                    == 0);
    }
};

} // namespace

// Two windows on one file, each with a rectangle, saved in turn: the first
// save writes; the second asks, and what lands where is what was chosen.
TEST_F(EditorSaveChangedFileTest, TheSecondOfTwoWindowsOnOneFileAsksBeforeItSaves)
{
    const QString link = folder + QStringLiteral("/link.pdf");
    const QString copy = folder + QStringLiteral("/mine.pdf");
    struct Case {
        const char* what;
        QString secondOpens;
        Choice choice;
    };
    const Case cases[] = {
        {"the same name, cancelled", doc, Choice::cancel},
        {"the same name, saved anyway", doc, Choice::saveAnyway},
        {"the same name, saved as a copy", doc, Choice::saveCopy},
        {"a hard link, cancelled", link, Choice::cancel},
        {"a hard link, saved anyway", link, Choice::saveAnyway},
        {"a hard link, saved as a copy", link, Choice::saveCopy},
    };
    const QByteArray original = test::fileBytes(doc);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(test::putFileBytes(doc, original));
        QFile::remove(link);
        QFile::remove(copy);
        ASSERT_EQ(::link(QFile::encodeName(doc).constData(), QFile::encodeName(link).constData()), 0);
        asked.clear();

        auto first = window(doc);
        auto second = window(c.secondOpens, c.choice);
        second->prompts.copyPath = [&copy](const QString&) { return copy; };
        const QUuid firsts = drawRectangle(*first, 40);
        const QUuid seconds = drawRectangle(*second, 300);
        ASSERT_TRUE(first->save.saveCommand().ok());
        const QByteArray firstSaved = test::fileBytes(doc);
        const QByteArray beforeSecond = test::fileBytes(c.secondOpens);
        EXPECT_TRUE(asked.isEmpty()) << "the first save replaced what it read";

        const SaveStatus saved = second->save.saveCommand();
        EXPECT_EQ(asked, QStringList{c.secondOpens});
        EXPECT_EQ(ourAnnotationsIn(doc).contains(firsts), c.secondOpens != doc || c.choice != Choice::saveAnyway);
        switch (c.choice) {
        case Choice::cancel:
            EXPECT_FALSE(saved.ok());
            EXPECT_EQ(test::fileBytes(c.secondOpens), beforeSecond);
            EXPECT_EQ(test::fileBytes(doc), firstSaved);
            EXPECT_TRUE(second->session.hasEdits) << "the edits stay, to be saved later";
            EXPECT_TRUE(second->store().annotationWithID(seconds).has_value());
            break;
        case Choice::saveAnyway:
            EXPECT_TRUE(saved.ok());
            EXPECT_EQ(ourAnnotationsIn(c.secondOpens), QSet<QUuid>{seconds});
            EXPECT_FALSE(second->session.hasEdits);
            break;
        case Choice::saveCopy:
            EXPECT_TRUE(saved.ok());
            EXPECT_EQ(ourAnnotationsIn(copy), QSet<QUuid>{seconds});
            EXPECT_EQ(test::fileBytes(c.secondOpens), beforeSecond);
            EXPECT_EQ(test::fileBytes(doc), firstSaved);
            EXPECT_EQ(second->session.pdfFileURL, copy) << "the window goes on with its copy";
            EXPECT_FALSE(second->session.hasEdits);
            break;
        }
        // Each window's own file, as it left it, is saved again without a question.
        asked.clear();
        drawRectangle(*first, 200);
        EXPECT_EQ(first->save.saveCommand().ok(), !(c.secondOpens == doc && c.choice == Choice::saveAnyway));
        if (c.choice != Choice::cancel) {
            drawRectangle(*second, 450);
            EXPECT_TRUE(second->save.saveCommand().ok());
        }
        EXPECT_EQ(asked.size(), c.secondOpens == doc && c.choice == Choice::saveAnyway ? 1 : 0) << c.what;
    }
}

// A file another program replaced, wrote into, renamed or removed while it
// was open: Save asks, and Cancel leaves that program's file (or no file)
// and the window's edits as they are.
TEST_F(EditorSaveChangedFileTest, SaveAsksOverAFileAnotherProgramChanged)
{
    const QString moved = folder + QStringLiteral("/moved.pdf");
    struct Case {
        const char* what;
        std::function<void(const QString&)> change;
    };
    const Case cases[] = {
        {"a new file renamed over it", [this](const QString& path) { replacedByAnotherProgram(path); }},
        {"bytes added to it",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::Append));
             ASSERT_EQ(file.write("\n% a note\n"), 10);
         }},
        {"renamed", [&moved](const QString& path) { ASSERT_TRUE(QFile::rename(path, moved)); }},
        {"removed", [](const QString& path) { ASSERT_TRUE(QFile::remove(path)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        QFile::remove(moved);
        if (!QFileInfo::exists(doc)) {
            test::PdfFixtureBuilder builder;
            builder.addPages(2);
            ASSERT_TRUE(builder.writeTo(doc));
        }
        auto editor = window(doc);
        drawRectangle(*editor, 40);
        ASSERT_TRUE(editor->save.saveCommand().ok());
        drawRectangle(*editor, 200);
        ASSERT_TRUE(editor->save.saveCommand().ok());
        EXPECT_TRUE(asked.isEmpty()) << "its own saves ask nothing";

        c.change(doc);
        const bool there = QFileInfo::exists(doc);
        const QByteArray theirs = test::fileBytes(doc);
        const QByteArray movedBytes = test::fileBytes(moved);
        const QUuid mine = drawRectangle(*editor, 300);
        EXPECT_FALSE(editor->save.saveCommand().ok());
        EXPECT_EQ(asked, QStringList{doc});
        EXPECT_EQ(QFileInfo::exists(doc), there) << "no file made under the name it left";
        EXPECT_EQ(test::fileBytes(doc), theirs);
        EXPECT_EQ(test::fileBytes(moved), movedBytes);
        EXPECT_TRUE(editor->session.hasEdits);
        EXPECT_TRUE(editor->store().annotationWithID(mine).has_value());
        // Asked again at the next save: nothing was settled.
        EXPECT_FALSE(editor->save.saveCommand().ok());
        EXPECT_EQ(asked.size(), 2);
    }
}

// Closing asks as Save does; quitting cannot ask, so the edits go to a copy
// beside the file, which stays as the other program left it.
TEST_F(EditorSaveChangedFileTest, ClosingOrQuittingKeepsTheOtherFileAndTheEdits)
{
    const QString copy = folder + QStringLiteral("/mine.pdf");
    const QString beside = folder + QStringLiteral("/doc (1).pdf");
    struct Case {
        const char* what;
        bool quitting;
        Choice choice;
        bool closes;
        QString editsIn; // empty: still only in the window
    };
    const Case cases[] = {
        {"closing, cancelled", false, Choice::cancel, false, {}},
        {"closing, saved as a copy", false, Choice::saveCopy, true, copy},
        {"quitting", true, Choice::cancel, true, beside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(copy);
        QFile::remove(beside);
        asked.clear();
        auto editor = window(doc, c.choice);
        editor->prompts.copyPath = [&copy](const QString&) { return copy; };
        const QUuid mine = drawRectangle(*editor, 40);
        replacedByAnotherProgram(doc);
        const QByteArray theirs = test::fileBytes(doc);

        if (c.quitting)
            editor->save.saveOnQuit();
        else
            EXPECT_EQ(editor->save.confirmClose(), c.closes);
        EXPECT_EQ(asked.size(), c.quitting ? 0 : 1);
        EXPECT_EQ(test::fileBytes(doc), theirs);
        EXPECT_EQ(editor->session.hasEdits, c.editsIn.isEmpty());
        if (!c.editsIn.isEmpty())
            EXPECT_EQ(ourAnnotationsIn(c.editsIn), QSet<QUuid>{mine});
        EXPECT_EQ(QFileInfo::exists(beside), c.quitting);
    }
}
