#pragma once
// Copies of the annotated document that leave the editor without touching
// its own file: Share, Save a Copy, Export Flattened, Reduce File Size and
// the repaired copy a save refused over unreadable pages offers.
// The heavy parts run off the UI thread on bytes and documents of their own;
// every failure is shown with its reason.
#include "doctools/FlattenedExport.h"
#include "editor/EditorExportPrompts.h"
#include "platform/pdf/PdfDocument.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace davu {

class EditorCommands;
class EditorDocumentSession;
class ReduceFileSizeSheetController;
struct RepairedPages;
struct ToolResultFacts;

class EditorShareExportController : public QObject {
    Q_OBJECT
public:
    // host: the editor's view, over which progress, sheets and panels show.
    EditorShareExportController(EditorDocumentSession& session, QWidget* host);
    // Registers the commands it answers: Share, Save a Copy, Export
    // Flattened and Reduce File Size.
    void registerCommands(EditorCommands& commands);

    // Where a window nobody asked to open copies for opens a copy:
    // the application's launcher sets it when it is made; unset, such a
    // window opens nothing.
    static void setDefaultOpener(std::function<void(const QString&)> open);
    // Opens path with the default opener, if one is set.
    static void openWithDefaultOpener(const QString& path);

    // The share menu: its entries hand on the document's own file when it
    // holds what the editor shows, else a copy of the annotated document
    // written beside it (numbered as Save a Copy proposes) when an entry is
    // first chosen. That copy is handed on again, from this menu or a later
    // one, until the document is edited.
    void shareDocument();
    // Something the editor shows changed: the next share writes a new copy.
    void documentEdited();
    // The annotated document written where the user picks, as a save writes
    // it, then offered to open; the alert names the pages whose changes the
    // copy could not take.
    void saveCopy();
    // Every page with its annotations burnt in, saved where the user picks.
    void exportFlattened();
    // Asks for a preset (none without a document), then reduces.
    ReduceFileSizeSheetController* showReduceFileSizeSheet();
    // A smaller copy into the Documents folder, compressed in the background.
    void runReduceFileSize(int preset);
    // The document's file repaired (as the Repair PDF tool repairs it) into
    // a copy in the Documents folder, in the background; the file stays.
    // The editor's changes go into the copy, each on the page Repair read
    // in its place; the result names the pages Repair could not read either.
    void repairFile();

    // The toolbar's share control, where the share menu opens; the host
    // when it is not set.
    QPointer<QWidget> shareAnchorButton;
    // The panels and alerts of these commands; the real dialogs unless set.
    EditorExportPrompts exportPrompts;

signals:
    // A load still waiting and an open text box are finished before a copy is made.
    void pendingWorkFinishRequested();
    // Opens a copy in an editor window of its own.
    void openRequested(const QString& path);

private:
    void wireExportPrompts();
    // No unsaved change, and nothing shown that lives outside the file.
    bool fileHoldsWhatIsShown() const;
    // The annotated document written where the user can keep it; none (the
    // failure shown) when it could not be.
    std::optional<QString> writeKeptShareCopy();
    // The copy written for the state on screen, written now unless an
    // earlier share wrote it and it is still there.
    std::optional<QString> shareCopy();
    void showCopySavedAlert(const QString& copyPath, const QList<int>& emptied, const QList<int>& unwritten);
    void saveFlattenedExport(FlattenedExport::Output copy);
    void finishReduceFileSize(const QStringList& outputs, qint64 sizeBefore, bool passwordKept);
    void showReduceResult(qint64 sizeBefore, qint64 sizeAfter, const QString& outputPath, bool passwordKept);
    void finishRepair(const ToolResultFacts& facts, const RepairedPages& repaired);
    void showReduceNoGainAlert();
    int runExportAlert(const QString& message, const QString& informativeText, const QStringList& buttons);
    void openResultCopy(const QString& path);

    EditorDocumentSession& m_session;
    QWidget* m_host = nullptr;
    // The last copy Share wrote, for the document and file it was made of;
    // dropped at the next edit.
    struct ShareCopy {
        QString path;
        PdfDocument document;
        QString documentFile;
    };
    std::optional<ShareCopy> m_shareCopy;
};

} // namespace davu
