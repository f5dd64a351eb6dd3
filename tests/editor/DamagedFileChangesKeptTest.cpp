// What a damaged file cannot take is never lost and never "Saved": a stroke
// on a page nothing can be read of stays in the sidecar and the save names
// its page, while a stroke on a page the document reads is in the file;
// closing or quitting with changes such a file cannot keep goes on after
// one alert, and the next open brings the changes back.
#include "editor/EditorViewController.h"
#include "editor/EditorWindowController.h"
#include "model/AnnotationStore.h"
#include "model/InkAnnotation.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfUpdateFaults.h"
#include "strings/Strings.h"

#include "editor/KeptChangesFiles.h"
#include "editor/SavePieces.h"
#include "support/FileBytes.h"
#include "support/TempEnvironment.h"
#include "support/EventWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

using namespace davu;

namespace {

using KeptChanges = EditorSavePrompts::KeptChanges;
using KeptChangesChoice = EditorSavePrompts::KeptChangesChoice;
using test::fileBytes;
using test::inkStroke;
using test::pageInFile;
using test::reopened;

// A private copy of the damaged fixture, as the user's file.
QString damagedCopy(const test::TempEnvironment& env, const char* name)
{
    return test::userCopy(env, QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(name));
}

} // namespace

// A damaged /Kids entry: the document cannot read pages 28 to 36, which
// the file still holds. A stroke there cannot go into the file; one on page
// 1 does. The save writes the file, names the page it could not write on,
// and leaves the document edited; the sidecar keyed by the written file
// brings both strokes back.
TEST(DamagedFileChangesKept, AStrokeOnAPageNothingReadsStaysInTheSidecarAndIsNamed)
{
    test::TempEnvironment env;
    const QString path = damagedCopy(env, "damaged-kids-36-pages.pdf");
    test::SavePieces pieces;
    pieces.open(path);
    const QList<int> unreadable = pieces.session.pdfDocument.unreadablePages();
    ASSERT_FALSE(unreadable.isEmpty());
    ASSERT_TRUE(pieces.session.pdfDocument.isReadablePage(0));
    const int lost = unreadable.first();
    const InkAnnotation onLost = inkStroke(lost);
    const InkAnnotation onRead = inkStroke(0);
    pieces.store().addAnnotation(AnyAnnotation(onLost));
    pieces.store().addAnnotation(AnyAnnotation(onRead));

    std::vector<KeptChanges> asked;
    pieces.prompts.keptChangesChoice = [&asked](const KeptChanges& kept) {
        asked.push_back(kept);
        return KeptChangesChoice::dismiss;
    };
    QSignalSpy settled(&pieces.save, &EditorSaveController::editsSettled);
    QSignalSpy savedTo(&pieces.save, &EditorSaveController::savedTo);
    const QByteArray before = fileBytes(path);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "save" : "save again");
        pieces.session.hasEdits = true;
        const SaveStatus saved = pieces.save.saveCommand();
        ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();
        ASSERT_EQ(asked.size(), size_t(round + 1));
        EXPECT_EQ(asked.back().pages, QList<int>{lost});
        EXPECT_TRUE(asked.back().fileWritten);
        EXPECT_FALSE(asked.back().closing);
        EXPECT_TRUE(pieces.session.hasEdits) << "never \"Saved\" over a change the file does not hold";
        EXPECT_EQ(settled.count(), 0);
        EXPECT_EQ(savedTo.count(), round + 1);
        EXPECT_NE(fileBytes(path), before);
        EXPECT_EQ(pageInFile(path, onRead.id), 0);
        EXPECT_EQ(pageInFile(path, onLost.id), std::nullopt);
        const std::map<QUuid, int> back = reopened(path);
        EXPECT_EQ(back.count(onRead.id) ? back.at(onRead.id) : -1, 0);
        EXPECT_EQ(back.count(onLost.id) ? back.at(onLost.id) : -1, lost);
    }

    // A file with nothing left to keep aside is saved as ever.
    pieces.store().removeAnnotation(onLost.id, true);
    pieces.session.hasEdits = true;
    ASSERT_TRUE(pieces.save.saveCommand().ok());
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(pieces.session.hasEdits);
    EXPECT_EQ(settled.count(), 1);
}

// Page 1 of this file is lost whole (no reading finds anything of it). A
// close or a quit with a change saves what it can: where the file cannot
// take every change, the changes go to the sidecar, one alert names the
// pages (none at quit, which asks nothing) and the window closes, unless a
// copy or a repair is chosen there, which needs the window. After a new
// password the file must be written whole, which would write page 1 empty:
// that save is refused, the file stays byte for byte, and closing goes on
// the same way. The next open shows every change, from the file or its
// sidecar.
TEST(DamagedFileChangesKept, ClosingAndQuittingGoOnAfterOneAlertAndTheChangesComeBack)
{
    enum class Way { close, quit };
    struct Case {
        const char* name;
        Way way;
        int page; // of the stroke
        bool newPassword;
        KeptChangesChoice choice;
        bool closes;
        int alerts;
    };
    const Case cases[] = {
        {"close, a stroke on a page the document reads", Way::close, 2, false, KeptChangesChoice::dismiss, true, 0},
        {"close, a stroke on the page nothing reads", Way::close, 0, false, KeptChangesChoice::dismiss, true, 1},
        {"quit, a stroke on the page nothing reads", Way::quit, 0, false, KeptChangesChoice::dismiss, true, 0},
        {"close, a copy chosen instead", Way::close, 0, false, KeptChangesChoice::saveCopy, false, 1},
        {"close, a repair chosen instead", Way::close, 0, false, KeptChangesChoice::repair, false, 1},
        {"close after a new password", Way::close, 2, true, KeptChangesChoice::dismiss, true, 1},
        {"quit after a new password", Way::quit, 2, true, KeptChangesChoice::dismiss, true, 0},
        {"close after a new password, a repair chosen instead", Way::close, 2, true, KeptChangesChoice::repair, false,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempEnvironment env;
        const QString path = damagedCopy(env, "damaged-3-pages-first-unreadable.pdf");
        const QByteArray before = fileBytes(path);
        test::SavePieces pieces;
        pieces.open(path);
        ASSERT_FALSE(pieces.session.pdfDocument.isReadablePage(0));
        const InkAnnotation ink = inkStroke(c.page);
        pieces.store().addAnnotation(AnyAnnotation(ink));
        pieces.session.hasEdits = true;
        if (c.newPassword)
            pieces.session.choosePassword(QStringLiteral("new password"));
        int alerts = 0;
        QList<int> lostAsked;
        pieces.prompts.keptChangesChoice = [&](const KeptChanges& kept) {
            ++alerts;
            EXPECT_TRUE(kept.closing);
            EXPECT_EQ(kept.fileWritten, !c.newPassword);
            EXPECT_TRUE(kept.pages.contains(0)) << "names the page nothing can be read of";
            return c.choice;
        };
        pieces.prompts.lostPagesChoice = [&](const QList<int>& pages) {
            lostAsked = pages;
            return EditorSavePrompts::LostPagesChoice::cancel;
        };
        QSignalSpy copyWanted(&pieces.save, &EditorSaveController::saveCopyRequested);
        QSignalSpy repairWanted(&pieces.save, &EditorSaveController::repairRequested);

        bool closes = true;
        if (c.way == Way::close)
            closes = pieces.save.closeCheck();
        else
            pieces.save.saveOnQuit();
        EXPECT_EQ(closes, c.closes);
        EXPECT_EQ(alerts, c.alerts);
        EXPECT_TRUE(lostAsked.isEmpty()) << "closing never asks the Save's question, which could keep it open";
        EXPECT_EQ(copyWanted.count(), c.choice == KeptChangesChoice::saveCopy ? 1 : 0);
        EXPECT_EQ(repairWanted.count(), c.choice == KeptChangesChoice::repair ? 1 : 0);
        if (c.newPassword)
            EXPECT_EQ(fileBytes(path), before) << "a refused save leaves the file as it was";

        // A second close asks once more, and closes.
        if (!closes) {
            pieces.prompts.keptChangesChoice = [&](const KeptChanges&) {
                ++alerts;
                return KeptChangesChoice::dismiss;
            };
            EXPECT_TRUE(pieces.save.closeCheck());
            EXPECT_EQ(alerts, 2);
        }
        const std::map<QUuid, int> back = reopened(path);
        EXPECT_EQ(back.count(ink.id) ? back.at(ink.id) : -1, c.page);
    }
}

// The window's own close: the close button (and Ctrl+Q, which asks each
// window once) closes an edited damaged file after one alert, answered
// with its default button, and the window is gone.
TEST(DamagedFileChangesKept, TheWindowClosesAfterOneAlert)
{
    test::TempEnvironment env;
    const QString path = damagedCopy(env, "damaged-3-pages-first-unreadable.pdf");
    QPointer<EditorWindowController> window =
        new EditorWindowController(path, {PdfDocument::openFile(path).value(), std::nullopt}, std::nullopt);
    window->show();
    EditorViewController& editor = *window->editor();
    test::waitFor([&editor] { return editor.loader().isLoaded(); });
    const InkAnnotation ink = inkStroke(0);
    editor.session().store->addAnnotation(AnyAnnotation(ink));
    ASSERT_TRUE(editor.session().hasEdits);

    QStringList shown;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        shown.append(box->text());
        if (QAbstractButton* chosen = box->defaultButton())
            chosen->click();
        else
            box->reject();
    });
    answer.start(20);
    EXPECT_TRUE(window->close());
    answer.stop();
    EXPECT_EQ(shown.size(), 1) << shown.join(u" | ").toStdString();
    test::waitFor([&] { return window.isNull(); });

    const std::map<QUuid, int> back = reopened(path);
    EXPECT_EQ(back.count(ink.id) ? back.at(ink.id) : -1, 0);
}

// No write of a damaged file can be made that reads back as the document
// (here the writer is made to misname the row of a page the save leaves as
// it is), while Repair makes a new file of the pages the file holds. The
// failure says so and offers Repair; chosen, the editor's Repair runs and
// the file stays as it was. Closing with a change goes on after that one
// alert (the window stays for a Repair chosen there), the change kept in
// the sidecar.
TEST(DamagedFileChangesKept, ASaveNoWriteCanMakeOffersRepairAndClosingGoesOn)
{
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "close" : "save");
        test::TempEnvironment env;
        const QString path = damagedCopy(env, "damaged-3-pages-first-unreadable.pdf");
        test::SavePieces pieces;
        pieces.open(path);
        const InkAnnotation ink = inkStroke(2);
        pieces.store().addAnnotation(AnyAnnotation(ink));
        pieces.session.hasEdits = true;
        const int untouched = PdfObject::pageDictionary(pieces.session.pdfDocument.page(1)).objectNumber();
        ASSERT_GT(untouched, 0);
        struct Misnamed {
            explicit Misnamed(int number)
            {
                PdfUpdateFaults::set([number](int num, PdfUpdateFaults::Row& row) {
                    if (num == number)
                        row = PdfUpdateFaults::Row{0, 0, 0};
                });
            }
            ~Misnamed() { PdfUpdateFaults::set({}); }
        } misnamed(untouched);
        const QByteArray before = fileBytes(path);
        std::vector<EditorSavePrompts::FailureAlert> offered;
        int plain = 0;
        pieces.prompts.failureOfferingRepair = [&offered](const EditorSavePrompts::FailureAlert& alert) {
            offered.push_back(alert);
            return true;
        };
        pieces.prompts.failure = [&plain](const EditorSavePrompts::FailureAlert&) { ++plain; };
        pieces.prompts.keptChangesChoice = [](const KeptChanges&) { return KeptChangesChoice::dismiss; };
        pieces.prompts.changedFileChoice = [](const QString&) {
            return EditorSavePrompts::ChangedFileChoice::saveAnyway;
        };
        QSignalSpy repairWanted(&pieces.save, &EditorSaveController::repairRequested);

        bool closes = false;
        SaveStatus saved;
        if (closing)
            closes = pieces.save.closeCheck();
        else
            saved = pieces.save.saveCommand();
        EXPECT_EQ(plain, 0);
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0].message, Strings::saveFailed());
        EXPECT_TRUE(offered[0].reason.contains(Strings::saveRepairRecovers()));
        EXPECT_EQ(offered[0].reason.contains(Strings::saveChangesKeptNote()), closing);
        EXPECT_EQ(repairWanted.count(), 1);
        EXPECT_EQ(fileBytes(path), before);
        if (!closing) {
            ASSERT_FALSE(saved.ok());
            EXPECT_TRUE(pieces.session.hasEdits);
            continue;
        }
        // Repair was chosen there: the window stays for it, and the next
        // close goes on.
        EXPECT_FALSE(closes);
        pieces.prompts.failureOfferingRepair = [](const EditorSavePrompts::FailureAlert&) { return false; };
        EXPECT_TRUE(pieces.save.closeCheck());
        EXPECT_EQ(repairWanted.count(), 1);
        const std::map<QUuid, int> back = reopened(path);
        EXPECT_EQ(back.count(ink.id) ? back.at(ink.id) : -1, 2);
    }
}
