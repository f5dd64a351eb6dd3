#pragma once
// Small byte and pattern helpers shared by the raw-text embedders.

#include <QByteArray>
#include <QRegularExpression>
#include <QString>

#include <cstdint>
#include <optional>

namespace davu::rawtext {

// One character per byte, so positions in the view are byte offsets.
// Patterns are matched without Unicode properties: \s and \d are ASCII only.
inline QString view(const QByteArray& bytes) { return QString::fromLatin1(bytes); }

// First match of pattern in text at or after `from`; none when it does not match.
std::optional<QRegularExpressionMatch> firstMatch(const QString& pattern, const QByteArray& text,
                                                  qsizetype from = 0);

// Plain decimal digits (an optional sign first) as a 64-bit integer; none
// when anything else is present or the value does not fit.
std::optional<int64_t> parseInt(QByteArrayView digits);

// Byte search helpers: none instead of -1.
std::optional<qsizetype> find(const QByteArray& bytes, QByteArrayView needle, qsizetype from = 0);
std::optional<qsizetype> findLast(const QByteArray& bytes, QByteArrayView needle);

// The bytes with `insert` placed at position.
QByteArray inserted(const QByteArray& bytes, qsizetype position, const QByteArray& insert);

bool isPdfWhitespace(char c);

} // namespace davu::rawtext
