#pragma once

// Helpers for the catalog's data files (Strings_*.cpp). Each data file lists
// its families as X-macros of rows X(member, key, English default) and ends
// with one DAVU_STRINGS_DEFINE_SECTION, which turns the rows into a constant
// table, one lazily filled slot per row, the Strings members reading them and
// a function that hands the table to StringCatalog::entries().

#include "strings/StringCatalog.h"
#include "strings/Strings.h"

#include <cstddef>
#include <span>

#define DAVU_STRINGS_INDEX(member, key, english) member##Index,
#define DAVU_STRINGS_ROW(member, key, english) ::davu::CatalogEntry{key, english, #member},
#define DAVU_STRINGS_COMPOSED_ROW(key, english) ::davu::CatalogEntry{key, english, nullptr},
#define DAVU_STRINGS_MEMBER(member, key, english)                                              \
    const QString& Strings::member()                                                           \
    {                                                                                          \
        return StringCatalog::read(entrySlots[member##Index], sectionEntries[member##Index]); \
    }

#define DAVU_STRINGS_DEFINE_SECTION_IMPL(section, LIST, COMPOSED_ROWS)                 \
    namespace davu {                                                                   \
    namespace {                                                                        \
    enum EntryIndex : std::size_t { LIST(DAVU_STRINGS_INDEX) memberEntryCount };       \
    constexpr CatalogEntry sectionEntries[] = {LIST(DAVU_STRINGS_ROW) COMPOSED_ROWS}; \
    constinit EntrySlot entrySlots[memberEntryCount];                                  \
    }                                                                                  \
    LIST(DAVU_STRINGS_MEMBER)                                                          \
    std::span<const CatalogEntry> section() { return sectionEntries; }                 \
    }

#define DAVU_STRINGS_DEFINE_SECTION(section, LIST) DAVU_STRINGS_DEFINE_SECTION_IMPL(section, LIST, )

#define DAVU_STRINGS_DEFINE_SECTION_WITH_COMPOSED(section, LIST, COMPOSED) \
    DAVU_STRINGS_DEFINE_SECTION_IMPL(section, LIST, COMPOSED(DAVU_STRINGS_COMPOSED_ROW))
