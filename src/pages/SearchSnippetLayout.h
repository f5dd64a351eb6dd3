#pragma once
// How one search result's snippet is laid out in its row: the highlighted
// text wraps at the row's width to at most three lines, the third ending in
// "…" when the text goes on, and the row is as tall as those lines.
#include <QString>

class QTextDocument;

namespace davu::SearchSnippetLayout {

inline constexpr int maximumLines = 3;

// Lays the snippet's HTML out in doc at width.
void layOut(QTextDocument& doc, const QString& html, int width);
// The lines doc holds once laid out.
int lineCount(const QTextDocument& doc);
// The height of the result row for a laid-out snippet: its text starts 9
// points below the row's top and ends at least 7 above its bottom.
int rowHeight(const QTextDocument& doc);

} // namespace davu::SearchSnippetLayout
