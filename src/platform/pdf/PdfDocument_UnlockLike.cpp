// Opening our own written bytes again with the password that unlocked the
// document they came from: a save checks what it wrote without the editor
// handing the password around.
#include "PdfDocument.h"

#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"

namespace davu {

bool PdfDocument::unlockLike(const PdfDocument& other)
{
    QByteArray password;
    {
        const detail::PdfDocumentCall call({d, other.d}, detail::PdfDocumentCall::WhileLocked::allowed);
        if (!call)
            return false;
        password = other.d->password;
    }
    const bool unlocked = !isLocked() || unlock(QString::fromUtf8(password));
    password.fill('\0');
    return unlocked;
}

} // namespace davu
