#pragma once
// What the save, close and print flows ask a person or show them: the file
// panels, the questions and the failure alerts. The editor window answers
// with its dialogs; tests answer without a person.
#include "editor/DocumentChanges.h"
#include "interchange/SaveError.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <optional>

class QPrinter;
class QWidget;

namespace davu {

class EditorSavePrompts {
public:
    virtual ~EditorSavePrompts() = default;

    // What a failed save, copy or redaction shows: the flow's failure text
    // ("Could not save the document."), the catalog's text for the reason
    // and the system's own words for the details. Cancelled flows show none.
    struct FailureAlert {
        QString message;
        QString reason;
        QString detail;
        SaveErrorReason cause = SaveErrorReason::WriteFailed;
    };
    // The answers to the question before saving with redaction marks.
    enum class RedactionChoice { apply, discard, cancel };
    // What to do instead of a save that would write pages empty.
    enum class LostPagesChoice { saveCopy, repair, cancel };
    // Changes the file does not hold, kept in the sidecar, which brings them
    // back at the next open: those on `pages` (0-based), nothing can be
    // read of; or, where the save was refused over such pages and the file
    // left as it was, every change.
    struct KeptChanges {
        QList<int> pages;
        bool fileWritten = true;
        bool closing = false; // the window closes unless a copy or a repair is chosen
    };
    enum class KeptChangesChoice { saveCopy, repair, dismiss };
    // What to do when the file a save would replace is no longer the one
    // the document read or last wrote there.
    enum class ChangedFileChoice { saveAnyway, saveCopy, cancel };
    // What to do when another program rewrote the document's file while it
    // was open: open it again as it is now and save the changes on it, or
    // on a copy of it.
    enum class RewrittenFileChoice { reopen, saveCopy, cancel };
    // Where a window's changes are once it closes without writing its file.
    enum class KeptWhere {
        withFile,  // its sidecar, which brings them back at the next opening
        untilBack, // the sidecar of the file as the window last knew it: they
                   // come back once the file holds those bytes again
        nowhere,   // nothing could keep them
    };
    // Closing or quitting, the document could not be written (its file cut
    // short or rewritten past opening, the disk full, ...): why, and where
    // its changes are kept if the window closes all the same.
    struct UnwrittenClose {
        FailureAlert failure;
        KeptWhere kept = KeptWhere::nowhere;
        QString fileName;
    };
    enum class UnwrittenCloseChoice { close, stay };

    // Save panel for an untitled document, proposing "Untitled.pdf"; none
    // when dismissed.
    virtual std::optional<QString> askUntitledSavePath() = 0;
    // Save panel in the refused file's folder with the permission message.
    virtual std::optional<QString> askWritableSavePath(const QString& refusedPath) = 0;
    virtual RedactionChoice askRedactionChoice() = 0;
    // Nothing can be read of `pages` (0-based): a save would write them
    // empty, so the file was left as it is. Offers a copy or a repair.
    virtual LostPagesChoice askAboutLostPages(const QList<int>& pages) = 0;
    // Names the pages, says the changes are kept for the next open, and
    // offers a copy or a repair; dismissed, the save (or the close) is over.
    virtual KeptChangesChoice askAboutKeptChanges(const KeptChanges& kept) = 0;
    // Another program or window replaced, changed or took away the file at
    // `path` since the document read or last wrote it: save there anyway,
    // save a copy instead, or cancel.
    virtual ChangedFileChoice askAboutChangedFile(const QString& path) = 0;
    // Another program rewrote the file at `path` while the document was
    // open, so the document can no longer be written: says so, that the
    // changes are kept, and offers to put them on the file as it is now or
    // on a copy of it. Those made to the document itself (`lost`, where
    // lostByReopening()) cannot go there: it names them and says that
    // either answer leaves them out, and Cancel keeps them.
    virtual RewrittenFileChoice askAboutRewrittenFile(const QString& path, const DocumentChanges& lost) = 0;
    // The window cannot be saved: says why and where its changes are kept,
    // and offers to close it without writing the file, or to keep it open.
    virtual UnwrittenCloseChoice askToCloseUnwritten(const UnwrittenClose& close) = 0;
    // The signed-document decision (SignedSaveGate's numbers: 0 save a copy,
    // 1 save anyway, 2 do not save, 3 cancel) and the copy's file.
    virtual int askSignedDecision(bool allowDiscard) = 0;
    virtual std::optional<QString> chooseCopyPath(const QString& documentPath) = 0;
    // The page setup dialog: the layout chosen from the current one, none
    // when dismissed.
    virtual std::optional<QPageLayout> askPageSetup(const QPageLayout& current, QWidget* parent) = 0;
    // The print dialog for a document of `pageCount` pages: false when
    // dismissed; accepted, `printer` holds the choices (printer or file,
    // page range, paper).
    virtual bool askPrint(QPrinter& printer, int pageCount, QWidget* parent) = 0;
    virtual void showFailure(const FailureAlert& alert) = 0;
    // The same alert saying that Repair can make a new file of the
    // document, with a Repair… button: true when it was chosen.
    virtual bool showFailureOfferingRepair(const FailureAlert& alert) = 0;
    // The "Print Failed" alert with the reason.
    virtual void showPrintFailure(const SaveError& error) = 0;
    // The window the print dialog opens over.
    virtual QWidget* dialogParent() = 0;
};

} // namespace davu
