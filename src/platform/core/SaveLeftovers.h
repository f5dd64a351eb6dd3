#pragma once

#include "Paths.h"

#include <QString>

namespace davu {

// What killed saves left: the hidden files a save puts under a name beside
// the file it replaces (SaveScratchFile.h), each known by the record
// (SaveRecord.h) the save keeps for as long as that name lives. The sweep
// removes a file only when its record names it, no running save holds the
// record, and the record proves that the file there is still the one that
// save made (FileIdentity::proves; while a copy into it was under way,
// either what it was or what the copy was making it): a user's file named
// like ours, even one given the same inode later, is never a leftover. A
// record that proves nothing is dropped and its file kept.
class SaveLeftovers {
public:
    // Removes every file a save recorded and did not finish with, in any
    // folder, and the records of saves that ended. Returns how many files it
    // removed. Cheap when nothing was left: it reads one small folder.
    static int removeRecorded();

    // The folder the records live in (private to the user, kept across
    // restarts so that a save killed before a reboot is still swept), made
    // when missing. Empty, with `error` saying why when given, when it
    // cannot be made.
    static QString recordsFolder(FileError* error = nullptr);
};

} // namespace davu
