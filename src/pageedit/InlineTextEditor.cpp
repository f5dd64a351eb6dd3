#include "pageedit/InlineTextEditor.h"

#include "pageedit/InlineEditStyleBar.h"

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
    layout->setSpacing(4);
    m_bar = new InlineEditStyleBar(block.font, block.color, this);
    m_bar->onStyleChanged = [this] { applyStyle(); };
    m_bar->onDone = [this] { commit(); };
    m_bar->onCancel = [this] { cancel(); };
    m_bar->onDelete = [this] { deleteText(); };
    layout->addWidget(m_bar, 0, Qt::AlignLeft);
    m_text = new QTextEdit(this);
    m_text->setAcceptRichText(false);
    m_text->setFrameShape(QFrame::Box);
    m_text->setFrameShadow(QFrame::Plain);
    m_text->setLineWrapMode(QTextEdit::WidgetWidth);
    m_text->document()->setDocumentMargin(1);
    m_text->setFont(viewFont(block.font, viewScale));
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::Base, block.backgroundColor.value_or(QColor(Qt::white)));
    pal.setColor(QPalette::Text, block.color.isValid() ? block.color : QColor(Qt::black));
    m_text->setPalette(pal);
    m_text->setPlainText(block.text);
    m_text->installEventFilter(this);
    layout->addWidget(m_text);
    m_text->moveCursor(QTextCursor::End);
}

void InlineTextEditor::updateLayout(const QRectF& viewRect, double viewScale)
{
    if (viewScale != m_scale) {
        m_scale = viewScale;
        m_text->setFont(viewFont(m_bar->currentFont(), viewScale));
    }
    // Room for the text to grow by a few lines without scrolling.
    const QRect box = viewRect.adjusted(-3, -3, 3, 3).toAlignedRect();
    const int extra = int(std::ceil(m_block.font.pointSizeF() * viewScale * 1.5));
    // The bar sits above the box; the box stays over the block's lines.
    const QSize bar = m_bar->sizeHint();
    QRect area = box.adjusted(0, -bar.height() - 4, 0, extra);
    area.setWidth(std::max(area.width(), bar.width()));
    setGeometry(area);
}

void InlineTextEditor::commit()
{
    if (m_finished)
        return;
    const QString text = m_text->toPlainText().trimmed();
    const QFont font = m_bar->currentFont();
    const QColor color = m_bar->currentColor();
    const bool unchanged = text == m_block.text.trimmed() && font == m_block.font && color == m_block.color;
    auto deliver = onCommit;
    const PageTextBlock block = m_block;
    TextEditCommitResult result;
    if (!text.isEmpty())
        result.text = text;
    result.font = font;
    result.color = color;
    result.pageFrame = m_block.pageRect;
    // A longer line widens the box to the right instead of wrapping inside the old width.
    const QFontMetricsF metrics(font);
    double widest = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    if (widest + 2 > result.pageFrame.width())
        result.pageFrame.setWidth(std::ceil(widest + 2));
    finish();
    if (!unchanged && deliver)
        deliver(block, result);
}

void InlineTextEditor::deleteText()
{
    if (m_finished)
        return;
    auto deliver = onCommit;
    const PageTextBlock block = m_block;
    TextEditCommitResult result;
    result.font = m_bar->currentFont();
    result.color = m_bar->currentColor();
    result.pageFrame = m_block.pageRect;
    finish();
    // A new block has nothing on the page to remove.
    if (deliver && !block.lineRects.isEmpty())
        deliver(block, result);
}

void InlineTextEditor::applyStyle()
{
    m_text->setFont(viewFont(m_bar->currentFont(), m_scale));
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::Text, m_bar->currentColor());
    m_text->setPalette(pal);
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
