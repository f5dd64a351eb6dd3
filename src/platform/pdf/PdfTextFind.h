#pragma once

// Internal to src/platform/pdf: finding text on a document's pages
// (PdfDocument::findString). The caller holds the document lock.

#include <QList>
#include <QString>

#include "PdfDocument.h"

namespace davu::detail {

QList<PdfSelection> findString(const PdfDocument& document, const QString& text, const PdfFindOptions& options);

} // namespace davu::detail
