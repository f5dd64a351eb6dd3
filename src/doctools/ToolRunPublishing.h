#pragma once
// How a staged tool output gets its final name in the output folder: never
// by replacing an item, and never as a partial item under that name, also
// when the process is killed part-way.

#include "doctools/ToolEngineError.h"

#include <QString>

#include <optional>

namespace davu {

struct NamedMove {
    std::optional<QString> path; // the final path once moved
    int systemError = 0;         // errno when not moved; EXDEV: `folder` is on another file system
};

// Moves `from` (a file, or a folder when folderItem) into `folder` as
// base.ext, or base (n).ext when that name is taken, in one rename that
// never replaces an item. An empty extension names the item base.
NamedMove moveUnderFreeName(const QString& from, const QString& folder, const QString& baseName,
                            const QString& extension, bool folderItem);

// Copies `from` (a file, or a folder tree when folderItem) into `folder`
// under a hidden temporary name, complete and flushed to disk. Its path, or
// empty when the copy failed (nothing is then left in `folder`).
QString copyUnderHiddenName(const QString& from, const QString& folder, bool folderItem);

// For an output folder on another file system: the copy under a hidden
// name, then one rename to the final name. A kill part-way leaves at most
// the hidden copy, never a partial item under the final name.
ToolResult<QString> publishByCopy(const QString& from, const QString& folder, const QString& baseName,
                                  const QString& extension, bool folderItem);

} // namespace davu
