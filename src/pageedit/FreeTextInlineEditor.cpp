#include "pageedit/FreeTextInlineEditor.h"

#include "model/ModelHelpers.h"
#include "pageedit/InlineEditStyleBar.h"

#include <QKeyEvent>
#include <QTextEdit>
#include <QVBoxLayout>

namespace davu {

FreeTextInlineEditor::FreeTextInlineEditor(const FreeTextAnnotation& box, bool isNew,
                                           std::weak_ptr<PageGeometryProvider> view, QWidget* host)
    : QWidget(host), m_original(box), m_draft(box), m_isNew(isNew), m_view(std::move(view))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_bar = new InlineEditStyleBar(box.resolvedFont(), colorFromHex(box.color).value_or(QColor(Qt::black)), this);
    m_bar->onStyleChanged = [this] {
        const QFont font = m_bar->currentFont();
        m_draft.fontName = font.family();
        m_draft.fontSize = font.pointSizeF();
        m_draft.fontWeight = font.bold() ? FontWeight::bold : FontWeight::regular;
        m_draft.isItalic = font.italic();
        m_draft.color = hexString(m_bar->currentColor()).value_or(m_draft.color);
        refresh();
        if (onDraftChanged)
            onDraftChanged();
    };
    m_bar->onDone = [this] { finish(); };
    m_bar->onCancel = [this] { cancel(); };
    m_bar->onDelete = [this] { deleteBox(); };
    layout->addWidget(m_bar, 0, Qt::AlignLeft);
    m_text = new QTextEdit(this);
    m_text->setAcceptRichText(false);
    m_text->setFrameShape(QFrame::Box);
    m_text->setFrameShadow(QFrame::Plain);
    m_text->document()->setDocumentMargin(2);
    m_text->setPlainText(box.text);
    m_text->installEventFilter(this);
    layout->addWidget(m_text, 1);
    // Typing has its own undo history inside the text view, not the document's.
    m_text->setUndoRedoEnabled(true);
    connect(m_text, &QTextEdit::textChanged, this, [this] {
        m_draft.text = m_text->toPlainText();
        refresh();
    });
    m_text->moveCursor(QTextCursor::End);
    refresh();
}

QRectF FreeTextInlineEditor::fittedBounds(const QRectF& bounds, double neededHeight)
{
    // Page space is y up: bottom() is the top edge.
    const double height = std::max(neededHeight, 1.0);
    return QRectF(bounds.left(), bounds.bottom() - height, bounds.width(), height);
}

double FreeTextInlineEditor::viewScale() const
{
    auto view = m_view.lock();
    return view ? view->scaleFactor() : 1;
}

QRectF FreeTextInlineEditor::boxInHost(const QRectF& pageRect) const
{
    auto view = m_view.lock();
    if (!view)
        return pageRect;
    QRectF inView = view->pageToViewTransform(int(m_draft.pageIndex)).mapRect(pageRect);
    QWidget* viewWidget = view->viewWidget();
    if (viewWidget && parentWidget() && viewWidget != parentWidget())
        inView.translate(parentWidget()->mapFromGlobal(viewWidget->mapToGlobal(QPointF(0, 0))));
    return inView;
}

void FreeTextInlineEditor::applyStyleToView()
{
    const double z = viewScale();
    QFont font = m_draft.resolvedFont();
    font.setPixelSize(std::max(1, int(std::lround(m_draft.fontSize * z))));
    m_text->setFont(font);
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::Text, colorFromHex(m_draft.color).value_or(QColor(Qt::black)));
    const std::optional<QColor> fill = m_draft.backgroundColor ? colorFromHex(*m_draft.backgroundColor) : std::nullopt;
    pal.setColor(QPalette::Base, fill.value_or(QColor(255, 255, 255, 230)));
    m_text->setPalette(pal);
}

void FreeTextInlineEditor::refresh()
{
    if (m_finished)
        return;
    applyStyleToView();
    const double z = viewScale();
    if (m_draft.autoSize) {
        const double needed = (m_text->document()->size().height() + 4) / std::max(z, 0.01);
        m_draft.bounds = fittedBounds(m_draft.bounds, std::max(needed, m_draft.fontSize * 1.3));
    }
    const QRect box = boxInHost(m_draft.bounds).toAlignedRect();
    const QSize bar = m_bar->sizeHint();
    QRect area(box.left(), box.top() - bar.height() - 4, std::max(box.width(), bar.width()), box.height() + bar.height() + 4);
    setGeometry(area);
    m_text->setFixedWidth(box.width());
}

void FreeTextInlineEditor::updateDraft(const std::function<void(FreeTextAnnotation&)>& change)
{
    if (m_finished || !change)
        return;
    change(m_draft);
    m_bar->setStyle(m_draft.resolvedFont(), colorFromHex(m_draft.color).value_or(QColor(Qt::black)));
    refresh();
    if (onDraftChanged)
        onDraftChanged();
}

void FreeTextInlineEditor::finish()
{
    if (m_finished)
        return;
    m_draft.text = m_text->toPlainText();
    FreeTextAnnotation compared = m_draft;
    compared.modifiedAt = m_original.modifiedAt;
    if (m_draft.text.trimmed().isEmpty()) {
        // An emptied box goes away; a new one was never there.
        deliver(m_isNew ? Outcome(Cancelled{}) : Outcome(Delete{}));
        return;
    }
    if (!m_isNew && compared == m_original) {
        deliver(Cancelled{});
        return;
    }
    FreeTextAnnotation box = m_draft;
    box.modifiedAt = QDateTime::currentDateTimeUtc();
    deliver(Commit{box});
}

void FreeTextInlineEditor::cancel()
{
    if (!m_finished)
        deliver(Cancelled{});
}

void FreeTextInlineEditor::deleteBox()
{
    if (!m_finished)
        deliver(m_isNew ? Outcome(Cancelled{}) : Outcome(Delete{}));
}

void FreeTextInlineEditor::deliver(const Outcome& outcome)
{
    m_finished = true;
    hide();
    auto callback = std::exchange(onFinish, nullptr);
    if (callback)
        callback(outcome);
}

bool FreeTextInlineEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ret = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (ret && key->modifiers().testFlag(Qt::ControlModifier)) {
            finish();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            cancel();
            return true;
        }
        if (key->modifiers().testFlag(Qt::ControlModifier) && (key->key() == Qt::Key_B || key->key() == Qt::Key_I)) {
            updateDraft([bold = key->key() == Qt::Key_B](FreeTextAnnotation& box) {
                if (bold)
                    box.fontWeight = box.fontWeight == FontWeight::bold ? FontWeight::regular : FontWeight::bold;
                else
                    box.isItalic = !box.isItalic;
            });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace davu
