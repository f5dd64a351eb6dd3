#pragma once
// Finding a query in page text the way the navigator's search does: case
// never matters; accents (and the stroke of đ/Đ/Ð) matter only when asked.
// Ranges are UTF-16 positions in the page's own text, so they select the
// very characters that matched.
#include <QList>
#include <QString>

#include <optional>

namespace davu {

struct TextMatch {
    int location = 0;
    int length = 0;
    bool operator==(const TextMatch&) const = default;
};

namespace SearchMatching {

// Every match of query in text, left to right, not overlapping. An empty
// (or blank) query finds nothing.
QList<TextMatch> findAll(const QString& text, const QString& query, bool matchDiacritics);

// The text shown for a match: up to 32 units before and 40 after it, "…"
// where text was cut, line feeds shown as spaces.
QString makeSearchSnippet(const QString& text, const TextMatch& match);

// Where stepping lands among n results: with nothing chosen the first
// (delta ≥ 1) or the last (delta ≤ 0); otherwise wrapping around.
std::optional<int> step(std::optional<int> current, int delta, int count);

} // namespace SearchMatching
} // namespace davu
