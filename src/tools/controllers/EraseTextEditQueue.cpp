/*
 * Hands edits to a named queue, counts each as pending until its result arrives, and reports the
 * outcome through a callback.
 */
#include "tools/controllers/EraseTextEditQueue.h"

namespace davu {

EraseTextEditQueue::EraseTextEditQueue(const QString& documentLabel, Edit edit, Finished finished)
    : m_edit(std::move(edit)), m_finished(std::move(finished)),
      m_queue(QStringLiteral("davuror.erasetext.") + documentLabel)
{
}

EraseTextEditQueue::~EraseTextEditQueue()
{
    m_queue.waitForDone();
}

void EraseTextEditQueue::enqueue(int pageIndex, const QRectF& rect)
{
    ++*m_pending;
    // The job holds its own copy of the edit; an empty one counts as failed.
    m_queue.async(
        &m_guard, [edit = m_edit, pageIndex, rect] { return edit ? edit(pageIndex, rect) : false; },
        [this, pending = m_pending, pageIndex, rect](bool ok) {
            // Lowered first, so the callback no longer counts this edit as pending.
            --*pending;
            if (m_finished)
                m_finished(pageIndex, rect, ok);
        });
}

} // namespace davu
