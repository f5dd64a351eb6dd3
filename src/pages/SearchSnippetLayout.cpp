#include "pages/SearchSnippetLayout.h"

#include "design/DSFont.h"
#include "design/DSPalette.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace davu::SearchSnippetLayout {

int lineCount(const QTextDocument& doc)
{
    doc.size(); // lays out what an edit left pending
    int lines = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        lines += block.layout() ? block.layout()->lineCount() : 0;
    return lines;
}

void layOut(QTextDocument& doc, const QString& html, int width)
{
    doc.setDefaultFont(DSFont::system(12.5));
    doc.setDocumentMargin(0);
    doc.setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(DSPalette::textPrimary().current().name()));
    doc.setHtml(QStringLiteral("<body>") + html + QStringLiteral("</body>"));
    doc.setTextWidth(width);
    doc.size();
    // The snippet is one paragraph; what would wrap onto a fourth line is
    // cut, a character at a time, until the ellipsis fits at the end of the
    // third.
    const QTextBlock block = doc.begin();
    QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() <= maximumLines)
        return;
    const QTextLine last = layout->lineAt(maximumLines - 1);
    QTextCursor cut(&doc);
    cut.setPosition(block.position() + last.textStart() + last.textLength());
    cut.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    const QString ellipsis(QChar(0x2026));
    while (cut.position() > block.position()) {
        // Trailing spaces go; the ellipsis takes the look of the text before it.
        while (cut.position() > block.position() && doc.characterAt(cut.position() - 1).isSpace())
            cut.deletePreviousChar();
        cut.insertText(ellipsis);
        if (lineCount(doc) <= maximumLines)
            return;
        cut.deletePreviousChar();
        cut.deletePreviousChar();
    }
}

int rowHeight(const QTextDocument& doc)
{
    const int h = int(std::ceil(doc.size().height()));
    return std::max(35, h + 18);
}

} // namespace davu::SearchSnippetLayout
