#pragma once

#include <QString>

namespace davu {

// Moves what one folder holds into another, entry by entry. Nothing is
// removed before its copy exists: an entry is renamed (one step on the same
// disk) or copied under a temporary name, renamed into place and only then
// removed. An entry whose name is taken by different content, or that
// cannot be moved, stays where it was, so a failure never loses anything.
class FolderMove {
public:
    struct Outcome {
        int moved = 0;
        int left = 0; // stayed in the old folder
        bool operator==(const Outcome&) const = default;
    };

    // The old folder is removed once it is empty.
    static Outcome moveContents(const QString& from, const QString& to);
};

} // namespace davu
