#pragma once

#include "platform/core/SerialQueue.h"

#include <QObject>
#include <QRectF>
#include <functional>
#include <memory>

namespace davu {

// Runs the erase-text edits of one document one at a time, in the order the
// user asked for them. Each edit appends an update to the document's file, so
// two running at once could lose an edit or damage the file; the editor hands
// every accepted erase-text rectangle to this queue instead of starting its
// own background job.
class EraseTextEditQueue {
public:
    // Runs on the queue's background thread; true when the edit succeeded.
    using Edit = std::function<bool(int pageIndex, const QRectF& rect)>;
    // Runs on the UI thread after each edit, in the same order.
    using Finished = std::function<void(int pageIndex, const QRectF& rect, bool ok)>;

    EraseTextEditQueue(const QString& documentLabel, Edit edit, Finished finished = {});
    // Waits for the edits already queued.
    ~EraseTextEditQueue();

    void enqueue(int pageIndex, const QRectF& rect);
    // Edits asked for whose result has not reached the UI thread yet.
    int pendingCount() const { return *m_pending; }
    // Blocks until every queued edit has run (results still arrive later on the UI thread).
    void waitForDone() { m_queue.waitForDone(); }

private:
    QObject m_guard; // results stop arriving once the queue is gone
    Edit m_edit;
    Finished m_finished;
    std::shared_ptr<int> m_pending = std::make_shared<int>(0);
    SerialQueue m_queue;
};

} // namespace davu
