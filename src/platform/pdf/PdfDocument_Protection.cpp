// One document protected exactly as another (PdfProtectionCopy.h).
#include "PdfDocument.h"

#include "PdfDocumentCall.h"
#include "PdfDocumentState.h"
#include "PdfProtectionCopy.h"

namespace davu {

bool PdfDocument::asksForPassword() const
{
    if (!d)
        return false;
    DocLock lock(d->mutex);
    return d->encrypted && !d->password.isEmpty();
}

bool PdfDocument::hasProtectionOf(const PdfDocument& other) const
{
    if (!d || !other.d)
        return false;
    if (d == other.d)
        return d->encrypted;
    std::scoped_lock both(d->mutex, other.d->mutex);
    if (!d->encrypted || !other.d->encrypted)
        return false;
    fz_context* ctx = mu::context();
    bool same = false;
    mu::guarded(ctx, [&] { same = detail::sameEncryption(ctx, d->doc, other.d->doc); });
    return same;
}

PdfStatus PdfDocument::protectLike(const PdfDocument& other)
{
    if (!d || !other.d)
        return PdfStatus::failure(detail::PdfDocumentCall::nullError());
    if (d == other.d)
        return {};
    // Only the document whose protection is taken must be unlocked: one
    // protected already, locked or not, is refused below.
    std::scoped_lock both(d->mutex, other.d->mutex);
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
    d->password = other.d->password;
    return {};
}

} // namespace davu
