#pragma once

// Internal to src/platform/pdf: the Info dictionary read and written as
// PdfDocument::attributes and setAttributes give and take it, and the XMP
// packet made to say the same (PdfXmpInfo.h).

#include <QVariantMap>

#include "base/MuContext.h"

namespace davu {

class PdfDocument;

namespace detail {

// The caller holds the lock.
QVariantMap readInfo(fz_context* ctx, pdf_document* doc);

// Replaces the Info dictionary with a new one holding `attributes`. The
// caller holds the lock.
PdfStatus writeInfo(fz_context* ctx, pdf_document* doc, const QVariantMap& attributes);

// Makes `document`'s XMP packet, when it has one, say what `attributes`
// say; a packet that cannot be read as such is taken out. `doc` is the
// document's own; the caller holds the lock.
PdfStatus keepXmpInStep(const PdfDocument& document, fz_context* ctx, pdf_document* doc, const QVariantMap& attributes);

} // namespace detail
} // namespace davu
