#pragma once
// Whether Repair would get anything out of a file, asked before offering
// it: the file read as Repair reads it, nothing written. It reads the whole
// file, so it runs off the UI thread.
#include <QString>

namespace davu {

// The pages with content Repair would make a new file of: those the file
// read as Repair reads it shows, less the empty pages standing in for lost
// ones. 0 when it would recover nothing, and for a file that asks for a
// password (only the run itself asks for it).
int pagesRepairRecovers(const QString& path);

} // namespace davu
