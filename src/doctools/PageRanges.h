#pragma once
// The page-range texts users type into option sheets: "1-3, 5".

#include <QList>
#include <QString>

#include <optional>

namespace davu {

// 0-based indexes in ascending order, each once; every page for a blank text;
// none when the text is invalid.
std::optional<QList<int>> parsePageRange(const QString& text, int pageCount);

// One group per comma-separated piece, in the order typed; none when the text
// is blank or any piece is invalid or blank.
std::optional<QList<QList<int>>> parseSplitRanges(const QString& text, int pageCount);

// A whole number as the sheets read them: optional sign, decimal digits only,
// within 64 bits.
std::optional<qint64> parseWholeNumber(const QString& text);

} // namespace davu
