#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <mutex>
#include <vector>

namespace davu {

// One catalog entry as the program holds it: the lookup key, the English
// text shown when the interface language has no translation, and the name of
// the Strings member that reads it (null for entries reached only through
// keys composed at run time).
struct CatalogEntry {
    const char* key;
    const char* english;
    const char* member;
};

// What the catalog keeps per entry: the text of its first read and the guard
// that makes that first read happen exactly once.
struct EntrySlot {
    std::once_flag once;
    QString text;
};

class StringCatalog {
public:
    StringCatalog() = delete;

    // Text of an entry in the interface language. The first read looks the key
    // up in the process table (waiting readers block until it is stored);
    // every later read returns the kept text without locking.
    static const QString& read(EntrySlot& slot, const CatalogEntry& entry);

    // Every entry of the catalog, family by family, in catalog order.
    static std::vector<CatalogEntry> entries();

    // Number of member lookups performed so far in this process.
    static std::uint64_t lookupCount();
};

} // namespace davu
