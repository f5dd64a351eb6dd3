#pragma once

#include <QString>

namespace davu {

// The single failure type of the raw PDF layer. Detail texts are shown to the
// user as they stand, so they are kept verbatim.
class PDFRawError {
public:
    enum class Kind { needsNormalization, malformed, encrypted };

    PDFRawError() = default;
    static PDFRawError needsNormalization(QString detail);
    static PDFRawError malformed(QString detail);
    static PDFRawError encrypted();

    Kind kind() const { return m_kind; }
    const QString& detail() const { return m_detail; }
    QString description() const;

    bool operator==(const PDFRawError&) const = default;

private:
    PDFRawError(Kind kind, QString detail) : m_kind(kind), m_detail(std::move(detail)) {}
    Kind m_kind = Kind::malformed;
    QString m_detail;
};

namespace pdfraw_detail {
// Carried by exceptions inside the parsers only; every public entry point
// catches it and returns the error as a value.
struct Failure {
    PDFRawError error;
};
[[noreturn]] void fail(PDFRawError error);
[[noreturn]] void failMalformed(const QString& detail);
} // namespace pdfraw_detail

} // namespace davu
