#pragma once

// Internal to src/platform/pdf/damaged: what the damaged-file code keeps
// for a MuPDF document, for calls that know only that document (MuPDF's
// own reads, a page lookup), from when it is kept until it is forgotten.
// Documents of any thread: each call takes the lock; while none is kept,
// asking costs one atomic read.

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "platform/pdf/base/MuContext.h"

namespace davu::detail {

template <typename T>
class PdfPerDocument {
public:
    // Keeps `value` for `doc`, unless something is kept for it already.
    void keep(const pdf_document* doc, T value)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_documents.try_emplace(doc, std::move(value)).second)
            m_count.fetch_add(1, std::memory_order_relaxed);
    }

    void forget(const pdf_document* doc)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (m_documents.erase(doc) > 0)
            m_count.fetch_sub(1, std::memory_order_relaxed);
    }

    bool none() const { return m_count.load(std::memory_order_relaxed) == 0; }

    // `use(T*)` under the lock, with what is kept for `doc` or null.
    template <typename Use>
    auto with(const pdf_document* doc, Use&& use)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_documents.find(doc);
        return use(found == m_documents.end() ? nullptr : &found->second);
    }

private:
    std::mutex m_mutex;
    std::unordered_map<const pdf_document*, T> m_documents;
    std::atomic<int> m_count{0};
};

} // namespace davu::detail
