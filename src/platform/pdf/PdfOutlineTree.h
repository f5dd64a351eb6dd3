#pragma once

// Internal to src/platform/pdf: the document's outline read as items and
// written from them (PdfDocument::outline, setOutline).

#include <QList>

#include <optional>

#include "base/MuContext.h"
#include "PdfOutlineItem.h"

namespace davu::detail {

// The top-level items; nothing when the document has no outline. Each item
// is read once, however the outline loops. The caller holds the lock.
std::optional<QList<PdfOutlineItem>> readOutline(fz_context* ctx, pdf_document* doc);

// Replaces the outline with `items`, or takes it out for nothing. The
// caller holds the lock.
mu::Caught writeOutline(fz_context* ctx, pdf_document* doc, const std::optional<QList<PdfOutlineItem>>& items);

} // namespace davu::detail
