#include "interchange/AppearanceLookupScope.h"

#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"

namespace davu {
namespace {
thread_local AppearanceLookupScope* innermost = nullptr;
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
    if (number <= 0) {
        m_uncached = AppearanceRotationReader::appearanceEntries(page);
        return m_uncached;
    }
    auto found = m_pages.find(number);
    if (found == m_pages.end())
        found = m_pages.emplace(number, AppearanceRotationReader::appearanceEntries(page)).first;
    return found->second;
}

} // namespace davu
