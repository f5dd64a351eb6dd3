#include "model/AnnotationClipboard.h"

namespace davu {

AnnotationClipboard& AnnotationClipboard::shared()
{
    static AnnotationClipboard instance;
    return instance;
}

void AnnotationClipboard::copyStyle(const AnnotationStyle& style)
{
    AnnotationStyle copy = style; // copy outside the lock; the lock covers only the swap in
    const std::lock_guard guard(m_lock);
    m_styleClip = std::move(copy);
}

std::optional<AnnotationStyle> AnnotationClipboard::pasteStyle() const
{
    const std::lock_guard guard(m_lock);
    return m_styleClip;
}

bool AnnotationClipboard::hasStyleClip() const
{
    const std::lock_guard guard(m_lock);
    return m_styleClip.has_value();
}

} // namespace davu
