#pragma once
// Saving, closing and printing one editor's document. Every save writes the
// annotated bytes into a new file in the document's folder and renames it
// over the old one, so a failed save never leaves half a file behind. The
// panels and alerts are closures so the flows can run without a person.
// Every failure reaches the user with its reason.
#include "interchange/SaveError.h"
#include "platform/core/Paths.h"

#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

class QPrinter;
class QWidget;

namespace davu {

class EditorDocumentSession;
class EditorViewController;
class PdfDocument;

class EditorSaveController {
public:
    explicit EditorSaveController(EditorDocumentSession& session);

    // Fills the editor's side below from the editor window that owns this
    // (EditorSaveController_Editor.cpp): its state, and its file dialogs and alerts.
    void connectTo(EditorViewController& editor);

    // The editor's side.
    std::function<bool()> hasEdits;
    std::function<void()> markSaved;
    std::function<void()> finishFreeText;
    // Finishes a load still waiting (annotations not yet read) before the
    // window's save, close, quit and print flows below.
    std::function<void()> finishLoad;
    // The document moved to another file (permission failure, save panel).
    std::function<void(const QString&)> adoptFileURL;
    // After a successful write to a path: bookmark, recent documents, chip.
    std::function<void(const QString&)> didSaveTo;

    // Panels and alerts (a person answers them); absent answers none.
    // Save panel for an untitled document, proposing "Untitled.pdf".
    std::function<std::optional<QString>()> askUntitledSaveURL;
    // Save panel in the refused file's folder with the permission message.
    std::function<std::optional<QString>(const QString& refusedPath)> askWritableSaveURL;
    // What a failed save, copy or redaction shows: the flow's failure text
    // ("Could not save the document."), the catalog's text for the reason
    // and the system's own words for the details. Cancelled flows show none.
    struct FailureAlert {
        QString message;
        QString reason;
        QString detail;
        SaveErrorReason cause = SaveErrorReason::WriteFailed;
    };
    std::function<void(const FailureAlert&)> showFailure;
    // The question before saving with redaction marks: the answers of
    // RedactionChoice; absent answers cancel.
    enum class RedactionChoice { apply, discard, cancel };
    std::function<RedactionChoice()> askRedactionChoice;
    // The flattened document replaces the shown one (page view, canvas,
    // navigator); called before the store takes the remaining annotations.
    std::function<void(const PdfDocument&)> installDocument;
    // The signed-document decision (SignedSaveGate's numbers: 0 save a copy,
    // 1 save anyway, 2 do not save, 3 cancel), the copy's file and the toast
    // that names it.
    std::function<int(bool allowDiscard)> askSignedDecision;
    std::function<std::optional<QString>(const QString& documentPath)> chooseCopyURL;
    std::function<void(const QString& message)> showToast;
    // The page setup dialog: the layout chosen from the current one, none
    // when dismissed. By default the system's page setup dialog.
    std::function<std::optional<QPageLayout>(const QPageLayout& current, QWidget* parent)> askPageSetup;
    // The window the print dialog opens over, and the "Print Failed" alert
    // with the reason.
    std::function<QWidget*()> parentWindow;
    std::function<void(const SaveError&)> showPrintFailure;

    // The writer and the annotated bytes, replaceable for tests. Unset, a
    // save writes the document into a new file in the target's folder and
    // renames it over the old one (mode and symbolic link kept), without
    // holding the file in memory; set, the bytes (by default the session's)
    // go to the writer (by default writeReplacing).
    std::function<Status<FileError>(const QString& path, const QByteArray& bytes)> writeFile;
    std::function<SaveResult<QByteArray>(bool recordSidecar)> exportBytes;

    void saveCommand();
    // Whether the window may close: an edited document is saved first.
    bool confirmClose();

    // The editor window's commands: each finishes a load still waiting
    // first (finishLoad), then runs the flow of the same name.
    void saveCommandAfterLoad();
    // True when the document was written.
    bool saveInPlaceAfterLoad();
    // The window's close check: true when it may close (an edited document
    // is saved first; a failed save keeps the window open).
    bool closeCheck();
    // Quitting with unsaved edits saves without asking.
    void saveOnQuit();
    // Prints; a failure shows "Print Failed" with its reason.
    void printAfterLoad();

    // Writes the annotated document to its file. A failure other than a
    // cancelled panel has been shown; the file on disk is left as it was.
    SaveStatus saveInPlace();
    // Whether saving may go on for a signed document whose overwrite is not
    // decided yet: asks once per editor; a copy moves the editor to it.
    bool confirmSignedSave(const std::function<void()>& discard);
    // At quit, for a signed document still undecided: the sidecar alone.
    void saveSidecarOnly();
    // Asks whether to apply or discard pending redaction marks, then saves.
    void confirmRedactionsBeforeSave();
    // Flattens the redacted pages, keeps every other annotation, then saves;
    // "Couldn't Apply Redactions" with the reason when flattening fails.
    void saveApplyingRedactions();
    bool hasRedactions() const;
    std::optional<QString> saveTargetURL();
    // Prints the annotated bytes through the system print dialog; an error
    // when there was nothing printable (the caller shows "Print Failed" with
    // the reason). A dismissed dialog is no failure.
    SaveStatus printDocument(QWidget* parent);
    // File › Page Setup…: the paper, orientation and margins chosen here are
    // kept for this editor's next prints.
    void runPageSetup(QWidget* parent);
    std::optional<QPageLayout> pageLayout() const { return m_pageLayout; }
    // Names the document and gives the printer the kept page setup.
    void preparePrinter(QPrinter& printer) const;

    static Status<FileError> writeReplacing(const QString& path, const QByteArray& bytes);
    // A refused permission, or another write failure.
    static SaveError saveErrorOf(const FileError& error);

private:
    // What putting the document at a path came to: done, a file the system
    // refused, or no document to put there.
    using Put = std::variant<std::monostate, FileError, SaveError>;
    Put putDocument(const QString& path, const std::optional<QByteArray>& bytes);
    // Shows the failure (unless cancelled), logs it and returns it.
    SaveStatus fail(const QString& message, const SaveError& error);

    EditorDocumentSession& m_session;
    std::optional<QPageLayout> m_pageLayout;
};

} // namespace davu
