/*
 * Gives access to interface texts that are spread over several data sections. read() fills an
 * entry's slot from the process table once and then serves the kept text, while entries() joins
 * all sections into one list. The only state held here is the lookup counter.
 */
#include "strings/StringCatalog.h"

#include "strings/StringTable.h"

#include <atomic>
#include <span>

namespace davu {

// Defined by the data files, one per area of the interface.
std::span<const CatalogEntry> sectionCommonTools();
std::span<const CatalogEntry> sectionSignaturesEditing();
std::span<const CatalogEntry> sectionPickersMeasure();
std::span<const CatalogEntry> sectionEditorWindow();
std::span<const CatalogEntry> sectionInspectorSelection();
std::span<const CatalogEntry> sectionVoiceCommands();
std::span<const CatalogEntry> sectionToolsScreen();
std::span<const CatalogEntry> sectionToolCatalogue();
std::span<const CatalogEntry> sectionMainMenu();
std::span<const CatalogEntry> sectionHomeLibrary();
std::span<const CatalogEntry> sectionSettings();
std::span<const CatalogEntry> sectionCharts();
std::span<const CatalogEntry> sectionToolOptions();

namespace {
// Relaxed ordering is enough because the counter guards no other data; the texts are published by
// call_once.
std::atomic<std::uint64_t> lookups{0};
}

// The returned reference points into the slot, so it is valid as long as the slot is. A text once
// stored is not looked up again, even if the table changes later.
const QString& StringCatalog::read(EntrySlot& slot, const CatalogEntry& entry)
{
    std::call_once(slot.once, [&] {
        slot.text = StringTable::process().lookup(QString::fromLatin1(entry.key), QString::fromUtf8(entry.english));
        lookups.fetch_add(1, std::memory_order_relaxed);
    });
    return slot.text;
}

std::vector<CatalogEntry> StringCatalog::entries()
{
    std::vector<CatalogEntry> all;
    // The order of this list is the order of the result, and a new section has to be added here to
    // appear in it.
    for (const auto section : {
         sectionCommonTools(),
         sectionSignaturesEditing(),
         sectionPickersMeasure(),
         sectionEditorWindow(),
         sectionInspectorSelection(),
         sectionVoiceCommands(),
         sectionToolsScreen(),
         sectionToolCatalogue(),
         sectionMainMenu(),
         sectionHomeLibrary(),
         sectionSettings(),
         sectionCharts(),
         sectionToolOptions(),
         }) {
        all.insert(all.end(), section.begin(), section.end());
    }
    return all;
}

std::uint64_t StringCatalog::lookupCount()
{
    return lookups.load(std::memory_order_relaxed);
}

} // namespace davu
