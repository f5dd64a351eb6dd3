// What the document says about itself: its version and permissions, the
// Info dictionary with the XMP packet kept in step (PdfInfoDictionary.h),
// and the outline (PdfOutlineTree.h).
#include "PdfDocument.h"
#include "PdfDocumentCall.h"
#include "base/PdfDocumentState.h"
#include "PdfInfoDictionary.h"
#include "PdfOutlineTree.h"

namespace davu {
namespace {

bool hasPermission(const std::shared_ptr<PdfDocumentState>& d, fz_permission permission)
{
    // Readable while locked: what a file permits is shown before it is opened.
    const detail::PdfDocumentCall call(d, detail::PdfDocumentCall::WhileLocked::allowed);
    if (!call)
        return true;
    fz_context* ctx = mu::context();
    int allowed = 1;
    mu::guarded(ctx, [&] { allowed = pdf_has_permission(ctx, d->doc, permission); });
    return allowed != 0;
}

} // namespace

QString PdfDocument::version() const
{
    const detail::PdfDocumentCall call(d, detail::PdfDocumentCall::WhileLocked::allowed);
    if (!call)
        return {};
    fz_context* ctx = mu::context();
    int version = 0;
    mu::guarded(ctx, [&] { version = pdf_version(ctx, d->doc); });
    return QStringLiteral("%1.%2").arg(version / 10).arg(version % 10);
}

bool PdfDocument::allowsPrinting() const
{
    return hasPermission(d, FZ_PERMISSION_PRINT);
}

bool PdfDocument::allowsCopying() const
{
    return hasPermission(d, FZ_PERMISSION_COPY);
}

QVariantMap PdfDocument::attributes() const
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return {};
    return detail::readInfo(mu::context(), d->doc);
}

PdfStatus PdfDocument::setAttributes(const QVariantMap& attributes)
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.status();
    fz_context* ctx = mu::context();
    if (PdfStatus written = detail::writeInfo(ctx, d->doc, attributes); !written)
        return written;
    // The XMP packet says what Info now says; one that cannot be read that
    // way goes, rather than go on saying something else.
    return detail::keepXmpInStep(*this, ctx, d->doc, attributes);
}

std::optional<QList<PdfOutlineItem>> PdfDocument::outline() const
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return std::nullopt;
    return detail::readOutline(mu::context(), d->doc);
}

PdfStatus PdfDocument::setOutline(const std::optional<QList<PdfOutlineItem>>& items)
{
    const detail::PdfDocumentCall call(d);
    if (!call)
        return call.status();
    const mu::Caught caught = detail::writeOutline(mu::context(), d->doc, items);
    return caught.failed() ? PdfStatus::failure(mu::toError(caught, PdfErrorCode::Failed)) : PdfStatus();
}

} // namespace davu
