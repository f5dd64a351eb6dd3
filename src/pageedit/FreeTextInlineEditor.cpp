#include "pageedit/FreeTextInlineEditor.h"

#include "model/ModelHelpers.h"
#include "pageedit/InlineEditStyleBar.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace davu {

FreeTextInlineEditor::FreeTextInlineEditor(const FreeTextAnnotation& box, bool isNew,
                                           std::weak_ptr<PageGeometryProvider> view, QWidget* host,
                                           std::optional<QPointF> tapPoint)
    : QWidget(host), m_original(box), m_draft(box), m_isNew(isNew), m_tapPoint(isNew ? std::nullopt : tapPoint),
      m_view(std::move(view))
{
    hide();
    setMouseTracking(true);
    m_text = new QTextEdit(this);
    m_text->setAcceptRichText(false);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setLineWrapMode(QTextEdit::FixedPixelWidth);
    m_text->document()->setDocumentMargin(0);
    m_text->viewport()->setAutoFillBackground(false);
    m_text->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    m_text->setTabChangesFocus(true);
    // Typing has its own undo history inside the text view, not the document's.
    m_text->setUndoRedoEnabled(true);
    m_text->setPlainText(box.text);
    m_text->installEventFilter(this);
    connect(m_text, &QTextEdit::textChanged, this, [this] {
        if (m_updatingText)
            return;
        m_textTouched = true;
        refresh();
    });

    m_bar = new InlineEditStyleBar(box.resolvedFont(), colorFromHex(box.color).value_or(QColor(Qt::black)), this);
    m_bar->onStyleChanged = [this] {
        const QFont font = m_bar->currentFont();
        const QColor color = m_bar->currentColor();
        applyStyleChange(
            [font, color](FreeTextAnnotation& d) {
                d.fontName = font.family();
                d.fontSize = font.pointSizeF();
                d.fontWeight = font.bold() ? FontWeight::bold : FontWeight::regular;
                d.isItalic = font.italic();
                d.color = hexString(color).value_or(d.color);
            },
            true);
    };
    m_bar->onDone = [this] { finish(); };
    m_bar->onCancel = [this] { cancel(); };
    m_bar->onDelete = [this] { deleteBox(); };
}

FreeTextInlineEditor::~FreeTextInlineEditor() = default;

void FreeTextInlineEditor::begin()
{
    auto view = m_view.lock();
    if (m_began || m_finished || !view || !parentWidget())
        return;
    m_began = true;
    QPointer<FreeTextInlineEditor> self(this);
    // Scrolling and zooming lay the chrome out again over the box.
    m_observer = view->observe([self] {
        if (self)
            self->refresh();
    });
    show();
    raise();
    refresh();
    m_text->setFocus();
    // A new box starts at the end of its (empty) text; an existing one where it was clicked.
    QTextCursor cursor = m_text->textCursor();
    cursor.setPosition(caretIndexAtTap().value_or(int(m_text->toPlainText().size())));
    m_text->setTextCursor(cursor);
}

void FreeTextInlineEditor::updateDraft(const std::function<void(FreeTextAnnotation&)>& change)
{
    if (!change)
        return;
    applyStyleChange(change, false);
}

void FreeTextInlineEditor::applyStyleChange(const std::function<void(FreeTextAnnotation&)>& change, bool fromBar)
{
    if (m_finished)
        return;
    m_draft.text = m_text->toPlainText();
    change(m_draft);
    // An untouched existing box that sizes itself follows its new style.
    if (m_draft.autoSize && !m_isNew && !m_textTouched)
        m_draft.bounds = m_draft.fittedBounds();
    if (!fromBar)
        m_bar->setStyle(m_draft.resolvedFont(), colorFromHex(m_draft.color).value_or(QColor(Qt::black)));
    refresh();
    if (onDraftChanged)
        onDraftChanged();
    // The keyboard goes back to the box, unless the user is typing in another
    // text field (an inspector field, say).
    QWidget* focus = QApplication::focusWidget();
    const bool typingElsewhere = focus && focus != m_text
        && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus)
            || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus));
    if (!typingElsewhere && m_began && isVisible())
        m_text->setFocus();
}

void FreeTextInlineEditor::finish()
{
    if (m_finished)
        return;
    // Nothing was ever shown: whatever was stored stays as it is.
    if (!m_began) {
        deliver(Cancelled{});
        return;
    }
    FreeTextAnnotation result = m_draft;
    result.text = m_text->toPlainText();
    result.bounds = m_shown;
    if (result.text.trimmed().isEmpty()) {
        // An emptied box goes away; a new one was never there.
        deliver(m_isNew ? Outcome(Cancelled{}) : Outcome(Delete{}));
        return;
    }
    FreeTextAnnotation compared = result;
    compared.modifiedAt = m_original.modifiedAt;
    if (!m_isNew && compared == m_original) {
        deliver(Cancelled{});
        return;
    }
    result.modifiedAt = QDateTime::currentDateTimeUtc();
    deliver(Commit{result});
}

void FreeTextInlineEditor::cancel()
{
    if (!m_finished)
        deliver(Cancelled{});
}

void FreeTextInlineEditor::deleteBox()
{
    if (!m_finished)
        deliver(m_isNew || !m_began ? Outcome(Cancelled{}) : Outcome(Delete{}));
}

void FreeTextInlineEditor::deliver(const Outcome& outcome)
{
    if (m_finished)
        return;
    m_finished = true;
    m_observer.reset();
    const bool hadFocus = m_text->hasFocus();
    m_text->document()->clearUndoRedoStacks();
    hide();
    if (hadFocus)
        m_text->clearFocus();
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
            const bool bold = key->key() == Qt::Key_B;
            applyStyleChange(
                [bold](FreeTextAnnotation& box) {
                    if (bold)
                        box.fontWeight = box.fontWeight == FontWeight::bold ? FontWeight::regular : FontWeight::bold;
                    else
                        box.isItalic = !box.isItalic;
                },
                false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace davu
