#pragma once
// In-page edits of one editor: text, erased text and images written into the
// page content by the engines off the UI thread, shown in place, each one
// undo step that puts the previous bytes back. Edits run one at a time, each
// on the bytes the one before it produced. A damaged document is edited in
// itself: the objects an edit wrote go into it by number, so that its saves
// still append to its file (PdfDocument::isDamaged).
#include "pageedit/ChangedObjects.h"
#include "pageedit/InPageEditRunner.h"
#include "pageedit/TextEditCommit.h"
#include "pdfedit/PDFImageEditEngine.h"
#include "platform/core/FileStamp.h"
#include "platform/pdf/PdfDocument.h"

#include <QByteArray>
#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace davu {

class EditorDocumentSession;
class TextEditToolController;

class EditorPageEditController : public QObject {
    Q_OBJECT
public:
    // host: the editor's view, over which progress and failures show.
    EditorPageEditController(EditorDocumentSession& session, QWidget* host);
    ~EditorPageEditController() override;

    // The editor's answer: the text-edit tool's controller once it was made; null before.
    std::function<TextEditToolController*()> textEditController;

    void commitTextEdits(const PageTextBlock& block, const TextEditCommitResult& result);
    void eraseText(int pageIndex, const QRectF& rect);
    void commitImageEdit(const PageImageEditAction& action, const PDFImageEditEngine::LocatedImage& image,
                         int pageIndex);
    // Shows an edited document in place of the current one.
    void applyEditedDocument(const PdfDocument& document, const QByteArray& bytes = {});
    // Puts earlier bytes back (undo and redo of in-page edits).
    void restoreDocumentData(const QByteArray& bytes);
    InPageEditRunner& runner();
    // The shown document's bytes: those of the last in-page edit, or the
    // file as it was read while it is unchanged on disk, or the document
    // written out. None where another program rewrote the file the
    // document reads, which is said.
    QByteArray documentBytes();

    // A document was loaded: the first edit appends to its file's very bytes.
    void rememberLoadedFile();
    // The document was replaced by other means: later edits start from it,
    // and edits still running on the old one are dropped when they end.
    void forgetEditedBytes();

signals:
    // A load still waiting for its annotations should finish now.
    void pendingLoadFinishRequested();
    // An edited document replaced the shown one: show it, zoom and scroll kept.
    void documentReplaced(const PdfDocument& document);
    // An edit landed: saving writes it.
    void edited();
    void toastRequested(const QString& message);

private:
    enum class PageEditKind { text, erase, image };
    // Objects by number as `bytes` holds them: a state of a document edited in itself.
    struct ObjectsState {
        QByteArray bytes; // a copy of the document under its own object numbers, unprotected
        QList<int> numbers;
    };
    // What an edit that may go into the document itself found out on the edits' thread.
    struct InPlaceJob {
        std::optional<bool> inPlace;
        std::optional<ChangedObjects> changes;
    };
    void runPageEdit(const InPageEditRunner::Edit& edit, PageEditKind kind);
    void runEditMaybeInPlace(const InPageEditRunner::Edit& edit, PageEditKind kind);
    void finishPageEdit(const Result<InPageEditOutcome, InPageEditFailure>& result, PageEditKind kind);
    void finishInPlace(const Result<InPageEditOutcome, InPageEditFailure>& result, const InPlaceJob& job,
                       PageEditKind kind);
    void reportFailure(const InPageEditFailure& failure, PageEditKind kind);
    // Whether the document can still be read from its file (another
    // program may have written into it since, as a save proves); says why
    // not where it was rewritten, as the failure of an edit of `kind`
    // (none: before any edit).
    bool fileStands(std::optional<PageEditKind> kind);
    // Sets the document's objects to `state` and shows it; false when they could not be set.
    bool putObjects(const ObjectsState& state);
    // Puts `to` back (undo and redo of an edit made in the document itself); `back` is the way back.
    void restoreObjects(const ObjectsState& to, const ObjectsState& back);
    void documentDidChange();

    EditorDocumentSession& m_session;
    QWidget* m_host = nullptr;
    std::unique_ptr<InPageEditRunner> m_pageEdits;
    // The bytes of the shown document when an in-page edit produced it; empty otherwise.
    QByteArray m_shownBytes;
    // Whether edits go into the document itself (it is damaged); unknown
    // until an edit asked, which it does off the UI thread.
    std::optional<bool> m_inPlace;
    int m_documentGeneration = 0; // raised whenever the document is replaced other than by an in-page edit
    // The file the document was read from, as it was then.
    std::optional<StampedPath> m_loadedFile;
    // The bytes an edit of `document` starts from, as documentBytes() makes them
    // when no edit made them.
    static QByteArray bytesToEdit(const PdfDocument& document, const std::optional<StampedPath>& loadedFile);
};

} // namespace davu
