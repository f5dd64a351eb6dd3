#pragma once

#include "FileIdentity.h"
#include "Paths.h"

#include <QString>

#include <memory>

namespace davu {

// The record a save keeps of a hidden file it puts under a name beside the
// user's (SaveScratchFile.h), for as long as that name lives: the place
// first, then what the file there is (FileIdentity), one line each, so that
// SaveLeftovers removes what a killed save left and nothing else. It lives
// in the data folder's "Saves in progress", held locked by its save;
// dropping it removes it.
class SaveRecord {
public:
    // A new record naming `path`. Null with `error` saying why when it
    // cannot be kept (a data folder that is full or read-only).
    static std::unique_ptr<SaveRecord> create(const QString& path, FileError* error);
    ~SaveRecord();
    SaveRecord(const SaveRecord&) = delete;
    SaveRecord& operator=(const SaveRecord&) = delete;

    // What the file at the place is; the last one added counts. False with
    // `error` set when it cannot be written.
    bool add(const FileIdentity& identity, FileError* error);
    // What the file is about to become, added before it changes: until a
    // later line, the file is either this or what the line before says.
    bool addComing(const FileIdentity& identity, FileError* error);
    // What starts such a line (older versions read it as no line at all,
    // which proves nothing).
    static constexpr const char* comingMark = "next ";

private:
    SaveRecord() = default;
    QString m_path;
    int m_fd = -1;
};

} // namespace davu
