#pragma once

#include "model/AnnotationStyle.h"

#include <mutex>
#include <optional>

namespace davu {

// The one process-wide holder of the copied style, shared by every editor window so that a
// style copied in one document can be pasted in another. Memory only: gone after a restart.
// Copied annotations travel on the system clipboard, not here. Safe from any thread.
class AnnotationClipboard {
public:
    // Created on first use (thread-safe) and kept until the process ends.
    static AnnotationClipboard& shared();

    AnnotationClipboard(const AnnotationClipboard&) = delete;
    AnnotationClipboard& operator=(const AnnotationClipboard&) = delete;

    // Replaces the held style.
    void copyStyle(const AnnotationStyle& style);
    // The held style, or none.
    std::optional<AnnotationStyle> pasteStyle() const;
    bool hasStyleClip() const;

private:
    AnnotationClipboard() = default;

    mutable std::mutex m_lock; // guards m_styleClip; held only while copying in or out
    std::optional<AnnotationStyle> m_styleClip;
};

} // namespace davu
