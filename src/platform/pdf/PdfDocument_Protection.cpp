// One document protected exactly as another (PdfProtectionCopy.h).
#include "PdfDocument.h"

#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"
#include "PdfProtectionCopy.h"

namespace davu {

bool PdfDocument::asksForPassword() const
{
    const detail::PdfDocumentCall call(d, detail::PdfDocumentCall::WhileLocked::allowed);
    return call && d->encrypted && !d->password.isEmpty();
}

bool PdfDocument::hasProtectionOf(const PdfDocument& other) const
{
    const detail::PdfDocumentCall call({d, other.d}, detail::PdfDocumentCall::WhileLocked::allowed);
    if (!call)
        return false;
    if (d == other.d)
        return d->encrypted;
    if (!d->encrypted || !other.d->encrypted)
        return false;
    fz_context* ctx = mu::context();
    bool same = false;
    mu::guarded(ctx, [&] { same = detail::sameEncryption(ctx, d->doc, other.d->doc); });
    return same;
}

PdfStatus PdfDocument::protectLike(const PdfDocument& other)
{
    // Only the document whose protection is taken must be unlocked: one
    // protected already, locked or not, is refused below.
    const detail::PdfDocumentCall call({d, other.d}, detail::PdfDocumentCall::WhileLocked::allowed);
    if (!call)
        return call.status();
    if (d == other.d)
        return {};
    if (other.d->locked)
        return PdfStatus::failure(detail::PdfDocumentCall::lockedError());
    if (!other.d->encrypted)
        return {};
    if (d->encrypted)
        return PdfStatus::failure(pdfError(PdfErrorCode::InvalidArgument, QStringLiteral("already protected")));
    fz_context* ctx = mu::context();
    // Streams a copy borrowed from its sources' files are read from there too.
    const bool outside = d->hasSource() || d->borrowed;
    mu::Caught caught = mu::guarded(ctx, [&] {
        detail::takeProtection(ctx, d->doc, other.d->doc, other.d->password.constData(), outside);
    });
    if (caught.failed())
        return PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed));
    d->encrypted = true;
    d->protectedAfterOpening = true;
    d->password = other.d->password;
    return {};
}

} // namespace davu
