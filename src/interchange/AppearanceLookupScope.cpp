/*
 * Serves two caches that live as long as a scope does: a page's appearance entries, and recently
 * parsed streams. Scopes on one thread form a chain through a thread-local pointer, so they must
 * end in the reverse order of their making, on the same thread. Stream parsing uses the innermost
 * scope by itself and, with none alive, decodes afresh on each call.
 */
#include "interchange/AppearanceLookupScope.h"

#include <algorithm>

#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

namespace davu {
namespace {
thread_local AppearanceLookupScope* innermost = nullptr;
// How many parsed streams a scope keeps, and the largest it keeps.
constexpr size_t keptStreams = 6;
constexpr qsizetype largestKept = 1 << 20;
} // namespace

AppearanceLookupScope::AppearanceLookupScope() : m_outer(innermost)
{
    innermost = this;
}

AppearanceLookupScope::~AppearanceLookupScope()
{
    innermost = m_outer;
}

AppearanceLookupScope* AppearanceLookupScope::current()
{
    return innermost;
}

const std::vector<AppearanceRotationReader::AppearanceEntry>& AppearanceLookupScope::entriesOf(const PdfPage& page)
{
    const int number = PdfObject::pageDictionary(page).objectNumber();
    // Without a positive object number there is no key to file the page under. The returned
    // reference is then overwritten by the next such lookup.
    if (number <= 0) {
        m_uncached = AppearanceRotationReader::appearanceEntries(page);
        return m_uncached;
    }
    auto found = m_pages.find(number);
    if (found == m_pages.end())
        found = m_pages.emplace(number, AppearanceRotationReader::appearanceEntries(page)).first;
    return found->second;
}

std::shared_ptr<const AppearanceLookupScope::Parsed> AppearanceLookupScope::parsed(const PdfObject& stream,
                                                                                   qsizetype maxBytes)
{
    AppearanceLookupScope* scope = current();
    const int number = stream.objectNumber();
    const bool keep = scope && number > 0;
    if (keep)
        for (auto it = scope->m_parsed.begin(); it != scope->m_parsed.end(); ++it) {
            // Object numbers repeat between documents, so the number is only a quick first test.
            if (it->number != number || !it->stream.sameObject(stream))
                continue;
            // Decoded within a limit at least this one's: the same answer.
            if (it->parsed ? it->parsed->content.size() <= maxBytes : it->maxBytes >= maxBytes) {
                const std::shared_ptr<const Parsed> found = it->parsed;
                // The hit moves to the back, leaving the least recently used at the front for
                // eviction. The pointer is copied first because rotating changes what the iterator
                // refers to.
                std::rotate(it, it + 1, scope->m_parsed.end());
                return found;
            }
            if (it->parsed) // larger than this limit allows
                return nullptr;
            scope->m_parsed.erase(it);
            break;
        }
    std::shared_ptr<Parsed> out;
    if (PdfResult<PdfStreamData> data = stream.streamData(maxBytes); data.ok() && !data.value().imageEncoded) {
        out = std::make_shared<Parsed>();
        out->content = data.value().data;
        if (auto operations = ContentOperation::parse(out->content); operations.ok())
            out->operations = std::move(operations.value());
    }
    // Failures are kept too, so they are not retried; content over 1048576 bytes is returned but
    // not kept.
    if (keep && (!out || out->content.size() <= largestKept)) {
        if (scope->m_parsed.size() >= keptStreams)
            scope->m_parsed.erase(scope->m_parsed.begin());
        scope->m_parsed.push_back(Kept{stream, number, maxBytes, out});
    }
    return out;
}

} // namespace davu
