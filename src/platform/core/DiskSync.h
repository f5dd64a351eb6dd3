#pragma once

#include "Paths.h"
#include "Result.h"

#include <QString>

namespace davu {

// What makes a published file survive a power cut. A rename is only an
// entry in its folder: until the folder is on the disk a crash may undo it,
// after the write was reported done. So a file's data goes to the disk
// before the rename that shows it, and the folder after it. Many files of
// one file system (a set of tool outputs) go in one pass over it instead of
// one flush each, which costs thousands of journal commits for thousands of
// files.
class DiskSync {
public:
    // The entries of `folder`: the renames and links made in it so far.
    static Status<FileError> folder(const QString& folder);
    // Everything written to the file system that holds `path`, data and
    // entries, in one pass.
    static Status<FileError> fileSystemOf(const QString& path);
};

} // namespace davu
