/*
 * Builds the error values of the raw PDF layer, words them for display, and throws them wrapped in
 * `Failure` so that nested parsing code can stop at once.
 */
#include "pdfraw/PDFRawError.h"

namespace davu {

PDFRawError PDFRawError::needsNormalization(QString detail)
{
    return PDFRawError(Kind::needsNormalization, std::move(detail));
}

PDFRawError PDFRawError::malformed(QString detail)
{
    return PDFRawError(Kind::malformed, std::move(detail));
}

PDFRawError PDFRawError::encrypted()
{
    return PDFRawError(Kind::encrypted, QString());
}

QString PDFRawError::description() const
{
    // Without a default case, compilers can warn when a new Kind has no text here.
    switch (m_kind) {
    case Kind::needsNormalization:
        return QStringLiteral("Cần chuẩn hoá PDF: ") + m_detail;
    case Kind::malformed:
        return QStringLiteral("PDF hỏng cấu trúc: ") + m_detail;
    case Kind::encrypted:
        return QStringLiteral("PDF đang mã hoá");
    }
    return QString();
}

namespace pdfraw_detail {

// Does not return, so callers can use a value right after checking it.
void fail(PDFRawError error)
{
    throw Failure{std::move(error)};
}

void failMalformed(const QString& detail)
{
    throw Failure{PDFRawError::malformed(detail)};
}

} // namespace pdfraw_detail
} // namespace davu
