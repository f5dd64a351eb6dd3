#pragma once
// In-page edits of one editor: text, erased text and images written into the
// page content by the engines off the UI thread, shown in place, each one
// undo step that puts the previous bytes back. Edits run one at a time, each
// on the bytes the one before it produced.
#include "pageedit/InPageEditRunner.h"
#include "pageedit/TextEditCommit.h"
#include "pdfedit/PDFImageEditEngine.h"
#include "platform/pdf/PdfDocument.h"

#include <QByteArray>
#include <QDateTime>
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
    // written out.
    QByteArray documentBytes() const;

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
    void runPageEdit(const InPageEditRunner::Edit& edit, PageEditKind kind);
    void finishPageEdit(const Result<InPageEditOutcome, InPageEditFailure>& result, PageEditKind kind);
    void documentDidChange();

    EditorDocumentSession& m_session;
    QWidget* m_host = nullptr;
    std::unique_ptr<InPageEditRunner> m_pageEdits;
    // The bytes of the shown document when an in-page edit produced it; empty otherwise.
    QByteArray m_shownBytes;
    int m_documentGeneration = 0; // raised whenever the document is replaced other than by an in-page edit
    // The file the document was read from, as it was then.
    struct LoadedFileStamp {
        QString path;
        qint64 size = 0;
        QDateTime modified;
    };
    std::optional<LoadedFileStamp> m_loadedFile;
};

} // namespace davu
