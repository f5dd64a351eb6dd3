/*
 * Chooses the message for a save that did not complete. The reason alone picks a catalog text; the
 * overload for a whole error names the system's cause for a refused write and otherwise falls back
 * on the reason.
 */
#include "interchange/SaveErrorText.h"

#include "strings/Strings.h"

#include <cerrno>
#include <cstring>

namespace davu {

QString saveErrorText(SaveErrorReason reason)
{
    // No default: a new reason must get its text here.
    switch (reason) {
    case SaveErrorReason::WriteFailed: return Strings::toolsErrWrite();
    case SaveErrorReason::PermissionDenied: return Strings::saveErrPermission();
    case SaveErrorReason::DocumentLocked: return Strings::saveErrLocked();
    case SaveErrorReason::EncodeFailed: return Strings::saveErrEncode();
    case SaveErrorReason::VerificationFailed: return Strings::saveErrVerify();
    case SaveErrorReason::EncryptionFailed: return Strings::saveErrEncrypt();
    case SaveErrorReason::MediaFailed: return Strings::saveErrMedia();
    case SaveErrorReason::PagesUnreadable: return Strings::saveErrPagesUnreadable();
    case SaveErrorReason::SourceChanged: return Strings::saveErrSourceChanged();
    case SaveErrorReason::Cancelled: return {};
    }
    // Reached only by a value that is none of the enumerators.
    return Strings::toolsErrWrite();
}

QString saveErrorText(const SaveError& error)
{
    const bool written =
        error.reason == SaveErrorReason::WriteFailed || error.reason == SaveErrorReason::PermissionDenied;
    const int cause = error.systemError;
    // ENOSPC with WriteFailed goes on to name the full disk; with EncodeFailed it is ignored.
    if (!written || cause == 0 || cause == EACCES || cause == EPERM || cause == ECANCELED)
        return saveErrorText(error.reason);
    // strerror answers in the locale's encoding, hence fromLocal8Bit.
    return Strings::format(Strings::saveErrWriteCauseFormat(), QString::fromLocal8Bit(std::strerror(cause)));
}

} // namespace davu
