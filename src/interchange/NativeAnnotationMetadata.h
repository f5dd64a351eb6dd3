#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace davu {

class AnyAnnotation;
class PdfAnnotation;

// Author, subject and dates of a native annotation copied onto the model a
// reader built from it; a piece whose source is missing, empty or unreadable
// leaves the model's value alone.
void applyCommonMetadata(const PdfAnnotation& annotation, AnyAnnotation& model);

// A PDF date ("D:YYYYMMDDHHmmSSOHH'mm'") and its shortened forms, in UTC.
// Missing fields take their smallest value and a missing zone means UTC;
// out-of-range fields roll over into the next unit as calendars do.
// Nothing for fewer than four leading digits, or for a date that rolls
// outside years 1 to 9999.
std::optional<QDateTime> parsePDFDate(const QString& text);

// The integer written by `length` characters of `digits` from `start`;
// `fallback` when that runs past the end or is not plain ASCII digits.
int digitsField(int start, int length, int fallback, const QString& digits);

} // namespace davu
