#include "pageedit/InlineTextEditor.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QTextEdit>
#include <QVBoxLayout>

namespace davu {

namespace {

QFont viewFont(const QFont& pageFont, double scale)
{
    QFont font = pageFont;
    // Page points at the view's zoom, in pixels so the screen's DPI does not scale them again.
    font.setPixelSize(std::max(1, int(std::lround(pageFont.pointSizeF() * scale))));
    return font;
}

} // namespace

InlineTextEditor::InlineTextEditor(const PageTextBlock& block, double viewScale, QWidget* parent)
    : QWidget(parent), m_block(block), m_scale(viewScale)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_text = new QTextEdit(this);
    m_text->setAcceptRichText(false);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setLineWrapMode(QTextEdit::WidgetWidth);
    m_text->document()->setDocumentMargin(1);
    m_text->setFont(viewFont(block.font, viewScale));
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::Base, block.backgroundColor.value_or(QColor(Qt::white)));
    pal.setColor(QPalette::Text, block.color.isValid() ? block.color : QColor(Qt::black));
    m_text->setPalette(pal);
    m_text->setPlainText(block.text);
    m_text->setStyleSheet(QStringLiteral("QTextEdit { border: 1px dashed palette(highlight); }"));
    m_text->installEventFilter(this);
    layout->addWidget(m_text);
    m_text->moveCursor(QTextCursor::End);
}

void InlineTextEditor::updateLayout(const QRectF& viewRect, double viewScale)
{
    if (viewScale != m_scale) {
        m_scale = viewScale;
        m_text->setFont(viewFont(m_block.font, viewScale));
    }
    // Room for the text to grow by a few lines without scrolling.
    const QRect box = viewRect.adjusted(-3, -3, 3, 3).toAlignedRect();
    const int extra = int(std::ceil(m_block.font.pointSizeF() * viewScale * 1.5));
    setGeometry(box.adjusted(0, 0, 0, extra));
}

void InlineTextEditor::commit()
{
    if (m_finished)
        return;
    const QString text = m_text->toPlainText().trimmed();
    const bool unchanged = text == m_block.text.trimmed();
    auto deliver = onCommit;
    const PageTextBlock block = m_block;
    TextEditCommitResult result;
    if (!text.isEmpty())
        result.text = text;
    result.font = m_block.font;
    result.color = m_block.color.isValid() ? m_block.color : QColor(Qt::black);
    result.pageFrame = m_block.pageRect;
    // A longer line widens the box to the right instead of wrapping inside the old width.
    const QFontMetricsF metrics(m_block.font);
    double widest = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    if (widest + 2 > result.pageFrame.width())
        result.pageFrame.setWidth(std::ceil(widest + 2));
    finish();
    if (!unchanged && deliver)
        deliver(block, result);
}

void InlineTextEditor::cancel()
{
    if (!m_finished)
        finish();
}

void InlineTextEditor::finish()
{
    m_finished = true;
    hide();
    if (onEnd)
        onEnd();
}

bool InlineTextEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ret = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (ret && key->modifiers().testFlag(Qt::ControlModifier)) {
            commit();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace davu
