/*
 * Moves text between AttributedText and the text view's document and changes its style in place.
 * Three sizes are in play: page points in the block, view points (page points times m_scale) in
 * AttributedText while editing, and Qt points in the document. writeText and restyleRuns divide by
 * viewPointsPerQtPoint on the way in, and runFont multiplies on the way out, so other code need
 * not know the screen's density. The font changes pass through restyleRuns, then refit the box and
 * refresh the style bar.
 */
#include "pageedit/InlineEditStyleBar.h"
#include "pageedit/InlineTextEditor.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include <cmath>

namespace davu {

// The text view lays out in Qt points, which the screen turns into pixels at
// its own density; the page view shows one page point at zoom 1 as one pixel.
double InlineTextEditor::viewPointsPerQtPoint() const
{
    // At 96 dpi the factor is 96 / 72 = 1.333, so 18 view points are stored as 13.5 Qt points.
    // Without a text view the factor is 1.
    const int dpi = m_textView ? m_textView->logicalDpiY() : 72;
    return dpi > 0 ? dpi / 72.0 : 1.0;
}

namespace {

void setInsets(QTextDocument* doc)
{
    // setDocumentMargin writes the root frame's margins too, so it has to come before the insets
    // set below.
    doc->setDocumentMargin(0);
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setTopMargin(2);
    frame.setBottomMargin(2);
    frame.setLeftMargin(0);
    frame.setRightMargin(0);
    doc->rootFrame()->setFrameFormat(frame);
}

} // namespace

void InlineTextEditor::writeText(const AttributedText& viewText)
{
    QTextDocument* doc = m_textView->document();
    // Without the blocker each insertion would emit textChanged and run fitHeight on half-written
    // text. Callers must therefore refit the box themselves.
    const QSignalBlocker blocker(m_textView);
    doc->clear();
    // clear drops the root frame's format, so the insets are set anew each time.
    setInsets(doc);
    QTextCursor cursor(doc);
    const double unit = viewPointsPerQtPoint();
    QTextBlockFormat paragraph;
    if (viewText.lineSpacing)
        paragraph.setLineHeight(*viewText.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(paragraph);
    for (const TextRun& run : viewText.runs) {
        QTextCharFormat format;
        QFont font = run.font;
        font.setPointSizeF(run.font.pointSizeF() / unit);
        format.setFont(font);
        format.setForeground(run.color.isValid() ? run.color : QColor(Qt::black));
        const QStringList paragraphs = run.text.split(QLatin1Char('\n'));
        // Every newline starts a new block: "ab\ncd" inserts "ab", a block, then "cd". A run that
        // is just a newline splits into two empty pieces and adds exactly one block.
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            if (i > 0)
                cursor.insertBlock(paragraph, format);
            cursor.insertText(paragraphs[i], format);
        }
    }
}

AttributedText InlineTextEditor::currentText() const
{
    AttributedText text;
    if (!m_textView)
        return text;
    const QTextDocument* doc = m_textView->document();
    // Holds the style for newlines that come before any text; until a run is read it is the style
    // at the cursor.
    TextRun last{QString(), runFont(m_textView->currentCharFormat()), Qt::black};
    bool first = true;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (first) {
            const QTextBlockFormat format = block.blockFormat();
            // The spacing is read from the first block alone, as writeText gives all blocks the
            // same one.
            if (format.lineHeightType() == QTextBlockFormat::LineDistanceHeight)
                text.lineSpacing = format.lineHeight();
        } else {
            // A paragraph break becomes a newline in the style of the run before it, so blank
            // lines keep a size.
            text.append(TextRun{QStringLiteral("\n"), last.font, last.color});
        }
        first = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            QString chunk = fragment.text();
            // A soft line break inside a paragraph is stored as a line separator. It becomes a
            // plain newline, like a paragraph break.
            chunk.replace(QChar::LineSeparator, QLatin1Char('\n'));
            const QBrush brush = format.foreground();
            last = TextRun{chunk, runFont(format),
                           brush.style() == Qt::NoBrush ? QColor(Qt::black) : brush.color()};
            text.append(last);
        }
    }
    return text;
}

QFont InlineTextEditor::runFont(const QTextCharFormat& format) const
{
    // In view points; a run without a size of its own is the 14-point default.
    QFont font = format.font();
    const double unit = viewPointsPerQtPoint();
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        font.setPointSizeF(format.fontPointSize() * unit);
    else if (format.hasProperty(QTextFormat::FontPixelSize) && format.intProperty(QTextFormat::FontPixelSize) > 0)
        font.setPointSizeF(format.intProperty(QTextFormat::FontPixelSize));
    else
        font.setPointSizeF(14 * m_scale);
    return font;
}

QTextCharFormat InlineTextEditor::typingFormat() const
{
    return m_textView->currentCharFormat();
}

void InlineTextEditor::setTypingFormat(const QTextCharFormat& format)
{
    // With a selection Qt would restyle it too; the runs are restyled already.
    if (m_textView->textCursor().hasSelection())
        return;
    const QSignalBlocker blocker(m_textView);
    m_textView->setCurrentCharFormat(format);
}

void InlineTextEditor::loadBlockText(const PageTextBlock& block)
{
    if (!m_textView)
        return;
    AttributedText text = block.attributedText;
    if (text.isEmpty() && !block.text.isEmpty()) {
        // Blocks made without runs still carry their text in one style.
        text.append(TextRun{block.text, block.font, block.color.isValid() ? block.color : QColor(Qt::black)});
        text.lineSpacing = block.lineSpacing;
    }
    // An empty text has no runs to scale, and a scale of practically 1 changes nothing.
    if (text.length() >= 1 && std::abs(m_scale - 1) > 0.0001)
        text = scaleAttributedText(text, m_scale);
    QFont shown = block.font;
    // A size below 1, such as the -1 Qt reports for a font set in pixels, is raised to 1 before
    // the zoom.
    shown.setPointSizeF(std::max(1.0, block.font.pointSizeF()) * m_scale);
    // The widget's own font: whole pixels at the view's zoom.
    QFont widgetFont = block.font;
    widgetFont.setPixelSize(std::max(1, int(std::lround(block.font.pointSizeF() * m_scale))));
    m_textView->setFont(widgetFont);
    if (text.isEmpty()) {
        writeText(AttributedText{});
        // With no run to carry the block's font, it is set as the typing format, so the first
        // typed character has it. A 12-point font at a scale of 1.5 is 18 view points, or 13.5 Qt
        // points at 96 dpi.
        QTextCharFormat format;
        QFont font = shown;
        font.setPointSizeF(shown.pointSizeF() / viewPointsPerQtPoint());
        format.setFont(font);
        format.setForeground(QColor(Qt::black));
        const QSignalBlocker blocker(m_textView);
        m_textView->setCurrentCharFormat(format);
    } else {
        writeText(text);
    }
    // The signals were blocked while the text was written, so the bar is refreshed by hand.
    syncStyleBar();
}

// Applies the change to each run in the selection, or in the whole text without one. The change
// receives and returns fonts in view points, and runs of different styles are changed separately,
// so what it leaves alone is kept.
void InlineTextEditor::restyleRuns(const std::function<QFont(const QFont& viewFont)>& change)
{
    QTextCursor cursor = m_textView->textCursor();
    const QTextDocument* doc = m_textView->document();
    int from = 0;
    // characterCount includes the final paragraph separator, which is not part of the text.
    int to = doc->characterCount() - 1;
    if (cursor.hasSelection()) {
        from = cursor.selectionStart();
        to = cursor.selectionEnd();
    }
    const double unit = viewPointsPerQtPoint();
    auto toQt = [unit](QFont font) {
        font.setPointSizeF(font.pointSizeF() / unit);
        return font;
    };
    QTextCursor edit(m_textView->document());
    // The edit block makes the whole restyling a single undo step.
    edit.beginEditBlock();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Only the part of a fragment inside the range is changed: a range of 3 to 8 and a
            // fragment from 5 to 10 give 5 to 8. Fragments outside it give a >= b and are skipped.
            const int a = std::max(from, fragment.position());
            const int b = std::min(to, fragment.position() + fragment.length());
            if (a >= b)
                continue;
            QTextCharFormat format = fragment.charFormat();
            format.setFont(toQt(change(runFont(format))));
            edit.setPosition(a);
            edit.setPosition(b, QTextCursor::KeepAnchor);
            edit.setCharFormat(format);
        }
    }
    edit.endEditBlock();
    // The typing format takes the same change, so text typed next matches the restyled runs.
    QTextCharFormat typing = typingFormat();
    typing.setFont(toQt(change(runFont(typing))));
    setTypingFormat(typing);
}

void InlineTextEditor::toggleTrait(InlineEditTextView::Trait trait)
{
    if (!m_textView || m_finished)
        return;
    QTextCursor cursor = m_textView->textCursor();
    const bool empty = m_textView->document()->characterCount() <= 1;
    QFont reference;
    if (!empty) {
        QTextCursor at(m_textView->document());
        // A cursor's charFormat describes the character before it, so the first character is read
        // from one position further on.
        at.setPosition((cursor.hasSelection() ? cursor.selectionStart() : 0) + 1);
        reference = runFont(at.charFormat());
    } else {
        reference = runFont(typingFormat());
    }
    const bool bold = trait == InlineEditTextView::Trait::bold;
    // The first character decides for the whole range: bold "ab" followed by plain "cd" turns all
    // plain, and a second toggle turns all bold.
    const bool on = bold ? !reference.bold() : !reference.italic();
    restyleRuns([bold, on](QFont font) {
        if (bold)
            font.setBold(on);
        else
            font.setItalic(on);
        return font;
    });
    fitHeight(false);
    syncStyleBar();
}

void InlineTextEditor::applyFontFamily(const QString& family)
{
    if (!m_textView || m_finished)
        return;
    // An uninstalled family is ignored, which keeps Qt from showing a substitute under its name.
    if (!QFontDatabase::families().contains(family))
        return;
    restyleRuns([&family](QFont font) {
        font.setFamilies({family});
        return font;
    });
    fitHeight(false);
    syncStyleBar();
}

void InlineTextEditor::applySizeStep(double step)
{
    if (!m_textView || m_finished)
        return;
    const double scale = m_scale;
    restyleRuns([step, scale](QFont font) {
        // Each run steps from its own size, so mixed sizes keep their differences down to the
        // floor. At a scale of 1.5 a 7-point run is 10.5; a step of -2 gives 7.5, which is raised
        // to 9, or 6 page points.
        font.setPointSizeF(std::max(6 * scale, font.pointSizeF() + step * scale));
        return font;
    });
    fitHeight(false);
    syncStyleBar();
}

void InlineTextEditor::applyColor(const QColor& color)
{
    if (!m_textView || m_finished)
        return;
    QTextCursor cursor = m_textView->textCursor();
    QTextCursor edit(m_textView->document());
    if (cursor.hasSelection()) {
        edit.setPosition(cursor.selectionStart());
        edit.setPosition(cursor.selectionEnd(), QTextCursor::KeepAnchor);
    } else {
        edit.select(QTextCursor::Document);
    }
    QTextCharFormat format;
    format.setForeground(color);
    // Merging sets only the colour and leaves each run's font as it is.
    edit.mergeCharFormat(format);
    QTextCharFormat typing = typingFormat();
    typing.setForeground(color);
    setTypingFormat(typing);
}

void InlineTextEditor::syncStyleBar()
{
    if (!m_textView || !m_styleBar)
        return;
    const QTextCursor cursor = m_textView->textCursor();
    const int length = m_textView->document()->characterCount() - 1;
    // Without a selection the bar shows the first character's style, not the cursor's, matching
    // the font and colour changes, which then act on the whole text.
    const int index = cursor.hasSelection() ? cursor.selectionStart() : 0;
    QTextCharFormat format;
    if (length > 0 && index < length) {
        QTextCursor at(m_textView->document());
        at.setPosition(std::min(index, length - 1) + 1);
        format = at.charFormat();
    } else {
        // Empty text, or a selection that starts at its end, has no character to read.
        format = typingFormat();
    }
    const QFont font = runFont(format);
    const QBrush brush = format.foreground();
    const QColor color = brush.style() == Qt::NoBrush ? QColor(Qt::black) : brush.color();
    const QString family = font.families().isEmpty() ? font.family() : font.families().first();
    m_styleBar->showStyle(family.isEmpty() ? std::nullopt : std::optional<QString>(family),
                          font.pointSizeF() / m_scale, font.bold(), font.italic(), color);
}

} // namespace davu
