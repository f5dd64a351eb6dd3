#pragma once
// How the library shows an item's type: a symbol, a tint, a short badge and
// the localized kind. Decided from the name's extension and the folder flag
// alone; nothing is read from disk.
#include "design/DSPalette.h"

#include <QSet>
#include <QString>

#include <optional>

namespace davu {

struct FileTypeStyle {
    QString symbol;
    DSColor tint;
    std::optional<QString> badge;
    QString kind;

    static FileTypeStyle forItem(const QString& path, bool isFolder);
    // png, jpg, jpeg, heic, gif, bmp, tiff, tif.
    static const QSet<QString>& imageExtensions();

    bool operator==(const FileTypeStyle&) const = default;
};

} // namespace davu
