#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace davu {

// What killed saves left: the hidden files a save writes beside the file it
// replaces (SaveScratchFile.h), each known by a record the save keeps for
// as long as the file lives. The sweep removes a file only when its record
// names it and no running save holds the record, and only when the file at
// the recorded place is still the one that save made (the same device and
// inode): a user's file named like ours is never a leftover.
class SaveLeftovers {
public:
    // Removes every file a save recorded and did not finish with, in any
    // folder, and the records of saves that ended. Returns how many files it
    // removed. Cheap when nothing was left: it reads one small folder.
    static int removeRecorded();

    // The folder the records live in (private to the user, kept across
    // restarts so that a save killed before a reboot is still swept).
    static QString recordsFolder();
    // How a record names the file open as `fd`: device, inode and, where
    // the file system keeps it, the time the file was made.
    static std::optional<QByteArray> identityOf(int fd);
};

} // namespace davu
