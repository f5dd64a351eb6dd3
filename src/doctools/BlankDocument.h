#pragma once
#include <QSizeF>
#include <QString>
#include <optional>

namespace davu::BlankDocument {

// The page size of new blank documents: "PDFDefaultPageSize" = "Letter"
// gives 612 x 792 points, anything else A4 (595 x 842).
QSizeF defaultPageSize();

// Creates a PDF of one white page of the default size in folder, named
// baseName.pdf, or "baseName N.pdf" with the first free N from 1 up. Returns
// its path, or none when the file could not be made.
std::optional<QString> createBlankPDF(const QString& folder, const QString& baseName);

// The bytes of a PDF with one white page of the given size in points.
QByteArray blankPdfData(QSizeF pageSize);

} // namespace davu::BlankDocument
