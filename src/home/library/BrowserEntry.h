#pragma once
// What the library lists: one file or folder, and a titled group of them.
#include <QString>

#include <optional>
#include <vector>

namespace davu {

struct BrowserEntry {
    QString url; // the item's absolute path
    bool isDirectory = false;
    // Shown in place of the file name (the Documents folder on the library home).
    std::optional<QString> displayNameOverride;

    QString displayName() const;
    bool operator==(const BrowserEntry&) const = default;
};

struct BrowserSection {
    enum class Style { folders, documents };

    std::optional<QString> title;
    std::vector<BrowserEntry> entries;
    Style style = Style::documents;

    bool operator==(const BrowserSection&) const = default;
};

} // namespace davu
