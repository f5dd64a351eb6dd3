#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace davu {

// When a file was created, as the user means it: a save that replaces a
// document with a new file (written beside it, then renamed over it) leaves
// the file system a new birth time, so the first one is kept in an extended
// attribute of the file and carried from each file to its replacement.
class FileCreation {
public:
    // The kept creation time, else the file system's birth time; none where
    // neither is recorded.
    static std::optional<QDateTime> of(const QString& path);
    // Gives `replacement` the creation time of the file at `path` (when it
    // has one), before or after it takes that file's place. Where extended
    // attributes cannot be written nothing is kept.
    static void carry(const std::optional<QDateTime>& created, const QString& replacement);
    // The same for a replacement open as `fd` (which may have no name yet).
    static void carry(const std::optional<QDateTime>& created, int fd);
};

} // namespace davu
