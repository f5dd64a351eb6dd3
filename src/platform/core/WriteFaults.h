#pragma once

#include <QByteArray>

#include <functional>

namespace davu {

// Failures a test has the file system answer on the way a document reaches
// the disk, at the calls the program really makes (SaveScratchFile, the
// writer's file output, DiskSync): none unless a test sets them.
class WriteFaults {
public:
    enum class Step {
        make,           // the scratch file is made (refusing it unnamed: EOPNOTSUPP)
        named,          // a scratch file made under a name, before the record holds what it is
        record,         // a save's record is written
        write,          // the file's bytes are written
        sync,           // the file is put on the disk
        link,           // an unnamed file gets its name
        rename,         // the file is renamed over its target
        syncFolder,     // a folder is put on the disk after a rename or link in it
        syncFileSystem, // a file system is put on the disk in one pass (a set of outputs)
        // what a file is, read for a save's record: answering an error, the
        // file system tells no birth time and no inode generation (as FUSE
        // or NFS file systems, which make no files without a name either)
        identify,
    };
    // The error number a step answers instead of its call (0: the call is
    // made). It may also end the process there, as a kill would.
    using Answer = std::function<int(Step)>;

    // From now on (empty: no more failures). For tests.
    static void set(Answer answer);
    // What `step` answers: 0, or an error number also left in errno.
    static int at(Step step);
    // A faulty writer, for tests: given the file a document was just written
    // into (open as `fd`), it may change its bytes before they are read back
    // and checked. None unless a test sets one (empty: no more).
    using Rewrite = std::function<void(int fd)>;
    static void setRewrite(Rewrite rewrite);
    static void rewrite(int fd);
    // `bytes` written whole at the descriptor's offset, unless `step`
    // answers otherwise: false with errno set (ENOSPC for a short write).
    static bool writeAll(int fd, const QByteArray& bytes, Step step);
};

} // namespace davu
