#pragma once

#include "platform/core/Result.h"
#include "platform/core/SerialQueue.h"
#include "platform/pdf/PdfDocument.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace davu {

struct InPageEditFailure {
    enum class Kind { fontUnsupported, failed };
    Kind kind = Kind::failed;
    QString description; // for the log, never shown to the user
};

struct InPageEditOutcome {
    QByteArray before; // what the edit started from: the bytes undo puts back
    QByteArray after;
    PdfDocument document; // `after`, opened and unlocked, ready to show
};

// Runs the in-page edits of one document (text, erase, image, undo and redo)
// one at a time, in the order asked. Each edit starts from the result of the
// edit before it, even when that result has not been shown yet, so two quick
// edits never lose one another. An edit counts only once its new bytes open
// as a document: a failure leaves nothing to undo.
class InPageEditRunner {
public:
    using Edit = std::function<Result<QByteArray, InPageEditFailure>(const QByteArray& current)>;
    using Finished = std::function<void(const Result<InPageEditOutcome, InPageEditFailure>&)>;

    explicit InPageEditRunner(const QString& documentLabel);
    ~InPageEditRunner();

    // Makes the bytes an edit starts from, on the edits' thread.
    using Source = std::function<QByteArray()>;

    // `shownBytes` is the shown document's bytes, used when no earlier edit
    // of this runner is the latest state. `finished` runs on the UI thread.
    void enqueue(QByteArray shownBytes, std::optional<QString> password, Edit edit, Finished finished);
    // The same, the shown document's bytes made by `source` when they are
    // needed, off the UI thread.
    void enqueue(Source source, std::optional<QString> password, Edit edit, Finished finished);
    // Puts the given bytes back, in order with the edits (undo and redo).
    void restore(QByteArray bytes, std::optional<QString> password, Finished finished);
    // The document was replaced some other way: later edits start from what is shown.
    void forgetBytes();

    int pendingCount() const { return *m_pending; }
    void waitForDone() { m_queue.waitForDone(); }

private:
    QObject m_guard;
    std::shared_ptr<int> m_pending = std::make_shared<int>(0);
    // Touched on the queue's thread only.
    std::shared_ptr<std::optional<QByteArray>> m_latest = std::make_shared<std::optional<QByteArray>>();
    SerialQueue m_queue;
};

} // namespace davu
