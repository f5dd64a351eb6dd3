#include "interchange/SaveErrorText.h"

#include "strings/Strings.h"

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
    case SaveErrorReason::Cancelled: return {};
    }
    return Strings::toolsErrWrite();
}

} // namespace davu
