#pragma once
// Saving, closing and printing one editor's document. Every save writes the
// annotated bytes into a new file in the document's folder and renames it
// over the old one, so a failed save never leaves half a file behind. The
// panels and alerts go through EditorSavePrompts so the flows can run
// without a person; what the flows did reaches the window as signals.
// Every failure reaches the user with its reason.
#include "editor/EditorSavePrompts.h"
#include "interchange/SaveError.h"
#include "platform/core/Paths.h"

#include <QByteArray>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QPrinter;
class QWidget;

namespace davu {

class EditorCommands;
class EditorDocumentSession;
class EditorPrintJob;
class PdfDocument;

class EditorSaveController : public QObject {
    Q_OBJECT
public:
    using FailureAlert = EditorSavePrompts::FailureAlert;
    using RedactionChoice = EditorSavePrompts::RedactionChoice;
    using LostPagesChoice = EditorSavePrompts::LostPagesChoice;
    using KeptChanges = EditorSavePrompts::KeptChanges;
    using KeptChangesChoice = EditorSavePrompts::KeptChangesChoice;
    using ChangedFileChoice = EditorSavePrompts::ChangedFileChoice;
    using RewrittenFileChoice = EditorSavePrompts::RewrittenFileChoice;
    using KeptWhere = EditorSavePrompts::KeptWhere;
    using UnwrittenCloseChoice = EditorSavePrompts::UnwrittenCloseChoice;

    explicit EditorSaveController(EditorDocumentSession& session, QObject* parent = nullptr);
    ~EditorSaveController() override;

    // Registers the File commands it answers: Save, Print, Page Setup (over
    // host's window) and Show in File Manager.
    void registerCommands(EditorCommands& commands, QWidget* host);

    // Who answers the panels and alerts; without one, every question is
    // answered "no" and nothing is shown.
    void setPrompts(std::unique_ptr<EditorSavePrompts> prompts);
    EditorSavePrompts* prompts() const { return m_prompts.get(); }

    // Saves an edited or untitled document; an unedited one is only marked
    // saved.
    SaveStatus saveCommand();
    // Whether the window may close: an edited document is saved first.
    // Where that save cannot keep every change (pages nothing can be read
    // of), the changes are kept in the sidecar, one alert says so and the
    // window closes, unless a copy or a repair is chosen there. Where it
    // cannot be written at all (its file cut short or rewritten past
    // opening, the disk full), the changes are kept in the sidecar too and
    // the failure's alert asks whether to close without writing the file,
    // saying where they are kept: no window is kept open against the
    // user's will.
    bool confirmClose();

    // The editor window's commands: each finishes a load still waiting
    // first (completeLoadRequested), then runs the flow of the same name.
    SaveStatus saveCommandAfterLoad();
    SaveStatus saveInPlaceAfterLoad();
    // The window's close check: true when it may close (an edited document
    // is saved first; a failed save keeps the window open only where the
    // user chooses so: see confirmClose).
    bool closeCheck();
    // The window's close check when the application quits: as closeCheck,
    // except for a signed document whose overwrite is not decided: its
    // file stays as it is (the signature stays valid) and its annotations
    // go to the sidecar, which brings them back at the next opening,
    // without a question, as long as the sidecar keeps every edit; where
    // the document holds changes the sidecar cannot keep (documentChanges),
    // the signed-document question is asked as closing asks it.
    bool quitCheck();
    // The program ends with the window still open: unsaved edits are saved
    // without asking; where that save would write pages nothing can be
    // read of empty, the file stays as it was and the edits go to the
    // sidecar alone. A signed document whose overwrite is not decided gets
    // its sidecar alone, and where it holds changes the sidecar cannot
    // keep, also a copy beside it with every change.
    void saveOnQuit();
    // Prints; a failure shows "Print Failed" with its reason.
    void printAfterLoad();

    // Writes the annotated document to its file. A failure other than a
    // cancelled panel has been shown; the file on disk is left as it was.
    // Pages nothing can be read of are never written empty over the file:
    // such a save asks whether to save a copy or repair the file instead.
    // Changes on such pages cannot go into the file: the rest is written,
    // those stay in the sidecar (keyed by the written file), an alert names
    // their pages, and the document stays marked edited. A failure Repair
    // may get past (the file's own damage) offers Repair with its alert.
    // Another save's work is never replaced in silence: where the file is
    // not the one the document read or last wrote (another program or
    // window saved or changed it since, or it is gone from its path:
    // renamed, moved or thrown away), the user chooses to save there
    // anyway, to save a copy (which the document then moves to) or to
    // cancel, which leaves both the file and the edits as they are. Where
    // that program only appended to the file, the document still reads
    // every byte it read, and either is written as asked. Where it rewrote
    // the file the document reads, the document cannot be written: the
    // user chooses to open the file again as it is now and save the edits
    // on it, to do so into a copy, or to cancel (quitting, the copy is made
    // beside the file without asking).
    SaveStatus saveInPlace();
    // The document's file now has the name `path` (the library renamed it or
    // its folder): the window's title and every later save follow it there,
    // and the file keeps counting as the one the document read or wrote.
    void fileMoved(const QString& path);
    // Whether saving may go on for a signed document whose overwrite is not
    // decided yet: asks once per editor; a copy moves the editor to it.
    bool confirmSignedSave(const std::function<void()>& discard);
    // At quit, for a signed document still undecided: the sidecar alone
    // (that of the file as the window last knew it, where another program
    // changed it since).
    void saveSidecarOnly();
    // Asks whether to apply or discard pending redaction marks, then saves.
    SaveStatus confirmRedactionsBeforeSave();
    // Flattens the redacted pages, keeps every other annotation, then saves;
    // "Couldn't Apply Redactions" with the reason when flattening fails.
    SaveStatus saveApplyingRedactions();
    bool hasRedactions() const;
    std::optional<QString> saveTargetURL();
    // Prints the annotated bytes through the system print dialog; an error
    // when there was nothing printable (the caller shows "Print Failed" with
    // the reason). A dismissed dialog is no failure. The pages are printed
    // off the UI thread behind a progress sheet with Cancel, over `parent`'s
    // window; a print that fails later shows "Print Failed" itself, and
    // printFinished() reports every outcome. While one print runs, another
    // is not started.
    SaveStatus printDocument(QWidget* parent);
    bool isPrinting() const;
    // File › Page Setup…: the paper, orientation and margins chosen here are
    // kept for this editor's next prints.
    void runPageSetup(QWidget* parent);
    std::optional<QPageLayout> pageLayout() const { return m_pageLayout; }
    // Names the document and gives the printer the kept page setup.
    void preparePrinter(QPrinter& printer) const;

    // A refused permission, or another write failure.
    static SaveError saveErrorOf(const FileError& error);

signals:
    // Before a flow runs: the editor finishes reading the document's
    // annotations, and commits the text being typed, so what is written
    // holds everything.
    void completeLoadRequested();
    void finishTextRequested();
    // The document's edits were written, or given up when closing.
    void editsSettled();
    // The document moved to another file (permission failure, signed copy,
    // its file renamed).
    void documentMoved(const QString& path);
    // After a successful write to a path: bookmark, recent documents, chip.
    void savedTo(const QString& path);
    // The flattened document, or the file opened again as another program
    // left it, replaces the shown one (page view, canvas, navigator); sent
    // before the store takes the remaining annotations.
    void documentReplaced(const PdfDocument& document);
    // A short notice for the user (the signed document's copy).
    void noticeRequested(const QString& message);
    // A print started by printDocument() ended: done, cancelled (reason
    // Cancelled) or failed.
    void printFinished(const davu::SaveStatus& status);
    // A save that would have written pages nothing can be read of as empty
    // pages left the file as it was; the user chose a copy or a repair instead.
    void saveCopyRequested();
    void repairRequested();

private:
    // What putting the document at a path came to: done, a file the system
    // refused, or no document to put there.
    using Put = std::variant<std::monostate, FileError, SaveError>;
    // `unwritten`: the pages whose changes the file could not take.
    // `sidecarKey` (when given): the written file's sidecar key.
    Put putDocument(const QString& path, QList<int>& unwritten, QString* sidecarKey = nullptr);
    // A copy beside `target`, named as Save a Copy names one.
    static QString copyBeside(const QString& target);
    // Where a save goes when the file at `target` changed since the
    // document read or wrote it: over it when the user says so, else a copy
    // they choose; none when they cancel. Quitting asks nothing: a copy
    // beside the file, named as Save a Copy names one.
    std::optional<QString> targetOverChangedFile(const QString& target);
    // Where a save goes when another program rewrote the document's file
    // while it was open: the file as it is now, or a copy the user chooses
    // (quitting, one beside the file), with the document opened again from
    // that file; a cancelled question (Cancelled), or why it could not be
    // opened again, otherwise.
    SaveResult<QString> targetOverRewrittenFile(const QString& target);
    // The file another program rewrote could not be opened again as it is
    // now: says so (closing, asks as closeUnwritten does; quitting, the
    // edits go to the sidecar of the file as the window knew it) and
    // returns the failure.
    SaveStatus failReopening(const SaveError& error);
    // Shows the failure (unless cancelled), logs it and returns it; closing,
    // asks as closeUnwritten does; quitting, keeps the edits in the sidecar.
    SaveStatus fail(const QString& message, const SaveError& error);
    // Closing, the document could not be written: its edits go to the
    // sidecar, and the alert of `failure` says where and asks whether to
    // close all the same. Returns the failure.
    SaveStatus closeUnwritten(const FailureAlert& failure, const SaveError& error);
    // A save refused as it would write pages empty: asks what to do
    // instead, and returns the refusal.
    SaveStatus offerInsteadOfLosingPages(const SaveError& error);
    // The file was written without the changes on `pages`, which the
    // sidecar keeps: says so, and offers a copy or a repair.
    void sayChangesKept(const KeptChanges& kept);
    // The edits go to the sidecar (the file untouched): where they went.
    KeptWhere keepEditsInSidecar();
    // Whether Repair may get past this failure: the engine could not make
    // or check the bytes of a document that shows pages, rather than the
    // system refusing them.
    bool repairMayHelp(const SaveError& error) const;
    // Such a failure: shown with the Repair offer. Closing, the edits go to
    // the sidecar and the window closes unless Repair is chosen.
    SaveStatus failOfferingRepair(const SaveError& error);

    bool edited() const;

    EditorDocumentSession& m_session;
    std::unique_ptr<EditorSavePrompts> m_prompts;
    std::optional<QPageLayout> m_pageLayout;
    bool m_quitting = false; // a save at quit asks nothing
    bool m_closing = false;  // a save on closing keeps what it cannot write in the sidecar
    bool m_stayOpen = false; // closing, a copy or a repair was chosen instead
    bool m_closeAnyway = false; // closing, the window closes though its file was not written
    QPointer<EditorPrintJob> m_printJob;
};

} // namespace davu
