#pragma once
// Why a save, an export or a compression did not complete. Every path that
// writes a user's file returns one of these instead of a bare false, and the
// window shows the reason's text to the user.
#include "platform/core/Result.h"

#include <QList>
#include <QString>

namespace davu {

enum class SaveErrorReason {
    WriteFailed,        // the bytes could not be written or renamed into place
    PermissionDenied,   // the folder or file refuses writing
    DocumentLocked,     // still locked: we never write what we could not read
    EncodeFailed,       // the engine could not produce the document's bytes
    VerificationFailed, // the written bytes do not reopen or lost annotations
    EncryptionFailed,   // protecting the output failed; nothing unprotected left
    MediaFailed,        // voice notes or attachments could not be embedded
    PagesUnreadable,    // pages nothing can be read of would have been written empty (`pages`)
    SourceChanged,      // another program rewrote the file the document reads while it was open
    Cancelled,          // the user stopped it
};

struct SaveError {
    SaveErrorReason reason = SaveErrorReason::WriteFailed;
    QString detail; // for the log and, where useful, the message's details
    QList<int> pages; // the pages (0-based) it is about, where it is about some
    // The system's errno where the file system refused the write (a full
    // or read-only disk), which the message names; 0 otherwise.
    int systemError = 0;

    bool operator==(const SaveError&) const = default;
};

template <typename T>
using SaveResult = Result<T, SaveError>;
using SaveStatus = Status<SaveError>;

} // namespace davu
