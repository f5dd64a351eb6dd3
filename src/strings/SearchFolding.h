#pragma once
#include <QString>

namespace davu {

// The form in which name searches compare texts: case and accents folded away,
// and "đ"/"Đ" read as "d" (the stroke is not a combining mark, so decomposition
// alone keeps it). A query matches a name when the folded name contains the
// folded query.
QString foldForSearch(const QString& text);

} // namespace davu
