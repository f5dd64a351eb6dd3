// Another program writes into the file open in a window. Where it appends
// (its own update, as a program that saves incrementally does), every byte
// the window's document read still stands at the file's start: Save Anyway
// replaces the file and Save a Copy writes the copy, on closing and quitting
// too, each file whole for other readers with the stroke on its page. Where
// it rewrites the file, the window says so and never offers Repair: the
// stroke goes on the file as it is now, or on a copy of it, or stays in the
// window.
#include "editor/EditorSaveController.h"
#include "model/AnnotationStore.h"
#include "model/InkAnnotation.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"
#include "strings/Strings.h"

#include "editor/ChangesWindowPieces.h"
#include "editor/KeptChangesFiles.h"
#include "editor/OutputEditor.h"
#include "editor/SavePieces.h"
#include "support/ExternalTools.h"
#include "support/FileBytes.h"
#include "support/PackedPagesPdf.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <map>
#include <memory>

#include <gtest/gtest.h>

using namespace davu;

namespace {

using Changed = EditorSaveController::ChangedFileChoice;
using Rewritten = EditorSaveController::RewrittenFileChoice;

const QStringList& ourPages = test::ourPageLines;
const QStringList& theirPages = test::theirPageLines;

// The file as qpdf reads it: whether its check is clean, each page's text
// (as Poppler reads it) and the pages (0-based) of its ink annotations, by
// the model id they carry.
struct ReadFromOutside {
    bool checked = false;
    QStringList texts;
    std::map<QString, int> inks;
};

ReadFromOutside readFromOutside(const QString& path, int pages)
{
    ReadFromOutside read;
    read.checked = test::runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}).exitCode == 0;
    read.texts = test::popplerPageTexts(path, pages);
    const test::ToolRun run = test::runTool(
        QStringLiteral("qpdf"),
        {QStringLiteral("--json=2"), QStringLiteral("--json-key=qpdf"), QStringLiteral("--json-key=pages"), path},
        {test::ToolChannels::Separate});
    const QJsonObject json = QJsonDocument::fromJson(run.out).object();
    const QJsonArray parts = json.value(QStringLiteral("qpdf")).toArray();
    const QJsonObject objects = parts.size() == 2 ? parts[1].toObject() : QJsonObject();
    const auto value = [&objects](const QJsonValue& v) {
        const QJsonObject o = objects.value(QStringLiteral("obj:") + v.toString()).toObject();
        return o.contains(QStringLiteral("value")) ? o.value(QStringLiteral("value")) : v;
    };
    const QJsonArray pageList = json.value(QStringLiteral("pages")).toArray();
    for (int i = 0; i < pageList.size(); ++i) {
        const QJsonObject page = value(pageList[i].toObject().value(QStringLiteral("object"))).toObject();
        for (const QJsonValue& ref : value(page.value(QStringLiteral("/Annots"))).toArray()) {
            const QJsonObject annotation = value(ref).toObject();
            if (annotation.value(QStringLiteral("/Subtype")).toString() == QLatin1String("/Ink"))
                read.inks[annotation.value(QStringLiteral("/VexaId")).toString().mid(2)] = i;
        }
    }
    return read;
}

class EditorSaveWrittenIntoFileTest : public ::testing::Test {
protected:
    test::TempEnvironment env;
    QString folder = env.root() + QStringLiteral("/docs");
    QString doc = folder + QStringLiteral("/doc.pdf");
    QString copy = folder + QStringLiteral("/mine.pdf");
    QString beside = folder + QStringLiteral("/doc (1).pdf");
    QByteArray ours = test::packedPagesPdf(ourPages);
    QByteArray theirs = test::packedPagesPdf(theirPages);
    QStringList shown; // every question and alert, by what it was

    void SetUp() override
    {
        if (!test::haveTools({"qpdf", "pdftotext"}))
            GTEST_SKIP() << "qpdf and pdftotext judge what is written";
        ASSERT_FALSE(ours.isEmpty());
        ASSERT_FALSE(theirs.isEmpty());
        QDir().mkpath(folder);
    }

    // Our file at `doc` again, and nothing written from it.
    void startOver()
    {
        shown.clear();
        for (const QString& path : {doc, copy, beside})
            QFile::remove(path);
        ASSERT_TRUE(test::putFileBytes(doc, ours));
    }

    // The questions and alerts of a window, answered as a person would.
    void answer(test::ScriptedSavePrompts& prompts, Changed changed, Rewritten rewritten)
    {
        prompts.changedFileChoice = [this, changed](const QString&) {
            shown << QStringLiteral("changed");
            return changed;
        };
        prompts.rewrittenFileChoice = [this, rewritten](const QString&, const DocumentChanges&) {
            shown << QStringLiteral("rewritten");
            return rewritten;
        };
        prompts.copyPath = [this](const QString&) { return copy; };
        prompts.failure = [this](const EditorSavePrompts::FailureAlert& alert) {
            shown << QStringLiteral("failure: ") + alert.reason;
        };
        prompts.failureOfferingRepair = [this](const EditorSavePrompts::FailureAlert&) {
            shown << QStringLiteral("repair");
            return false;
        };
        prompts.keptChangesChoice = [this](const EditorSavePrompts::KeptChanges&) {
            shown << QStringLiteral("kept");
            return EditorSavePrompts::KeptChangesChoice::dismiss;
        };
    }

    // A stroke on the second page.
    static QString drawStroke(test::SavePieces& window)
    {
        const InkAnnotation ink = test::inkStroke(1);
        window.store().addAnnotation(AnyAnnotation(ink));
        window.session.hasEdits = true;
        return ink.id.toString(QUuid::WithoutBraces);
    }

    // The file at `path` holds `pages` with our stroke on the second one,
    // for qpdf and Poppler.
    static void expectStrokeIn(const QString& path, const QStringList& pages, const QString& stroke)
    {
        SCOPED_TRACE(path.toStdString());
        const ReadFromOutside read = readFromOutside(path, int(pages.size()) + 1);
        EXPECT_TRUE(read.checked);
        EXPECT_EQ(read.texts.mid(0, pages.size()), pages);
        EXPECT_EQ(read.texts.value(pages.size()), QString()) << "no page more";
        EXPECT_EQ(read.inks, (std::map<QString, int>{{stroke, 1}}));
    }

    static void append(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
};

// How a window's edits leave it: a save, a close, a quit, or More › Save a Copy.
enum class Way { save, close, quit, moreCopy };

} // namespace

// The other program appended its own update: the window's document still
// reads every byte it read. Save Anyway puts the window's version over the
// file, Save a Copy the copy beside it, the other program's file left as it
// is; quitting, the copy goes beside the file without a question.
TEST_F(EditorSaveWrittenIntoFileTest, AfterAnotherProgramAppendedSaveAnywayAndSaveACopyWrite)
{
    // What the other program appends: an update of its own, a square on
    // the third page.
    PdfWriteOptions appended;
    appended.incremental = true;
    const PdfDocument theirEdit = PdfDocument::openData(ours).valueOr({});
    ASSERT_TRUE(
        theirEdit.page(2).addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 50, 50))).ok());
    const QByteArray theirUpdate = theirEdit.writeToData(appended).valueOr({}).mid(ours.size());
    ASSERT_FALSE(theirUpdate.isEmpty());
    struct Case {
        const char* what;
        Way way;
        Changed choice;
        QString written; // where the stroke goes
        QStringList asked;
    };
    const Case cases[] = {
        {"Save Anyway", Way::save, Changed::saveAnyway, doc, {QStringLiteral("changed")}},
        {"Save a Copy…", Way::save, Changed::saveCopy, copy, {QStringLiteral("changed")}},
        {"closing, Save Anyway", Way::close, Changed::saveAnyway, doc, {QStringLiteral("changed")}},
        {"closing, Save a Copy…", Way::close, Changed::saveCopy, copy, {QStringLiteral("changed")}},
        {"quitting", Way::quit, Changed::cancel, beside, {}},
        {"More › Save a Copy", Way::moreCopy, Changed::cancel, copy, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        test::OutputEditor window(doc);
        answer(window.editor.prompts, c.choice, Rewritten::cancel);
        const QString stroke = drawStroke(window.editor);
        append(doc, theirUpdate);
        const QByteArray appended = test::fileBytes(doc);

        switch (c.way) {
        case Way::save:
            EXPECT_TRUE(window.editor.save.saveCommand().ok());
            break;
        case Way::close:
            EXPECT_TRUE(window.editor.save.confirmClose());
            break;
        case Way::quit:
            window.editor.save.saveOnQuit();
            break;
        case Way::moreCopy:
            EXPECT_TRUE(window.saveCopy(copy)) << window.alertTexts.join(u" | ").toStdString();
            break;
        }
        EXPECT_EQ(shown, c.asked);
        expectStrokeIn(c.written, ourPages, stroke);
        const QByteArray written = test::fileBytes(c.written);
        EXPECT_FALSE(written.contains(theirUpdate)) << "the other program's update is not this document's";
        if (c.written != doc) {
            EXPECT_EQ(test::fileBytes(doc), appended) << "the other program's file stays as it left it";
        }
        EXPECT_EQ(window.editor.session.hasEdits, c.way == Way::moreCopy);
    }
}

// The other program rewrote the file in place: what the window's document
// had not read yet is gone. The window says so, offers no Repair, and puts
// the stroke on the file as it is now (opened again), or on a copy of it,
// or keeps it; More › Save a Copy names the reason. Quitting asks nothing:
// the copy goes beside the file.
TEST_F(EditorSaveWrittenIntoFileTest, AfterAnotherProgramRewroteTheFileTheStrokeGoesOnItAsItIsNow)
{
    struct Case {
        const char* what;
        Way way;
        Rewritten choice;
        QString written; // where the stroke goes; empty: it stays in the window
        QStringList asked;
    };
    const Case cases[] = {
        {"opened again and saved", Way::save, Rewritten::reopen, doc, {QStringLiteral("rewritten")}},
        {"a copy", Way::save, Rewritten::saveCopy, copy, {QStringLiteral("rewritten")}},
        {"cancelled", Way::save, Rewritten::cancel, {}, {QStringLiteral("rewritten")}},
        {"closing, opened again and saved", Way::close, Rewritten::reopen, doc, {QStringLiteral("rewritten")}},
        {"closing, cancelled", Way::close, Rewritten::cancel, {}, {QStringLiteral("rewritten")}},
        {"quitting", Way::quit, Rewritten::cancel, beside, {}},
        {"More › Save a Copy", Way::moreCopy, Rewritten::cancel, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOver();
        test::OutputEditor window(doc);
        answer(window.editor.prompts, Changed::saveAnyway, c.choice);
        const QString stroke = drawStroke(window.editor);
        ASSERT_TRUE(test::putFileBytes(doc, theirs)); // the same file, written over

        bool done = false;
        switch (c.way) {
        case Way::save:
            done = window.editor.save.saveCommand().ok();
            break;
        case Way::close:
            done = window.editor.save.confirmClose();
            break;
        case Way::quit:
            window.editor.save.saveOnQuit();
            done = true;
            break;
        case Way::moreCopy:
            done = window.saveCopy(copy);
            EXPECT_EQ(window.alertTexts,
                      QStringList{Strings::saveAsCopyFailed() + QLatin1Char(' ') + Strings::saveErrSourceChanged()});
            break;
        }
        EXPECT_EQ(done, !c.written.isEmpty());
        EXPECT_EQ(shown, c.asked);
        if (!c.written.isEmpty())
            expectStrokeIn(c.written, theirPages, stroke);
        if (c.written != doc) {
            EXPECT_EQ(test::fileBytes(doc), theirs) << "the other program's file stays as it left it";
        }
        EXPECT_EQ(window.editor.session.hasEdits, c.written.isEmpty());
        EXPECT_TRUE(window.editor.store().annotationWithID(QUuid::fromString(stroke)).has_value());
    }
}
