#pragma once
// How staged tool outputs get their final names in the output folder: never
// by replacing an item, never as a partial item under that name, and as a
// whole set, also when the process is killed part-way.

#include "doctools/ToolEngineError.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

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
// under a hidden temporary name, complete but not yet on the disk (the
// caller syncs it with the rest of its set). Its path, or empty when the
// copy failed (nothing is then left in `folder`).
QString copyUnderHiddenName(const QString& from, const QString& folder, bool folderItem);

// One output staged by a run: a file, or a folder of files (page images).
struct StagedOutput {
    QString path;      // where it waits to be published
    QString baseName;  // published as base.ext, or base (n).ext
    QString extension; // empty for a folder
    bool folder = false;
};

// Publishes `items` into `folder` as one set: all of them, or after a
// failure none. Every item is first brought into one hidden folder inside
// `folder` (renamed there, or copied from another file system); then the
// list of the set is written there and the whole set put on the disk in
// one pass, whatever its size; only then is each item renamed to its free
// final name, and `folder` put on the disk once. A kill before the list is
// complete leaves the hidden folder alone, and finishInterruptedPublishing
// removes it; a kill or power cut among the renames leaves the list, from
// which it renames the rest. The final paths, in the order of `items`.
ToolResult<QStringList> publishSet(const std::vector<StagedOutput>& items, const QString& folder);

// Completes what publishing into `folder` left when it was stopped part-way
// (a kill, a crash, a logout): a set whose list was written is published
// whole, any other set is removed. Sets still being published are left
// alone. Returns the paths it published.
QStringList finishInterruptedPublishing(const QString& folder);

} // namespace davu
