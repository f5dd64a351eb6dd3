#include "pageedit/FreeTextInlineEditor.h"

#include "model/ModelHelpers.h"
#include "pageedit/InlineEditFrameView.h"
#include "pageedit/InlineEditLayout.h"
#include "pageedit/InlineEditPaintView.h"
#include "pageedit/InlineEditStyleBar.h"
#include "pageedit/InlineEditTextView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>

namespace davu {

FreeTextInlineEditor::FreeTextInlineEditor(const FreeTextAnnotation& box, bool isNew,
                                           std::weak_ptr<PageGeometryProvider> view, QWidget* host,
                                           std::optional<QPointF> tapPoint)
    : InlineEditLayerView(host), m_original(box), m_draft(box), m_isNew(isNew),
      m_tapPoint(isNew ? std::nullopt : tapPoint), m_view(std::move(view)), m_host(host)
{
    hide();
    // Stacking inside the layer, bottom to top: preview, text, frame, bar.
    m_paint = new InlineEditPaintView(this);
    m_text = new InlineEditTextView(this);
    m_frame = new InlineEditFrameView(this);
    m_bar = new InlineEditStyleBar(this);

    m_text->setAcceptRichText(false);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wrapped at the box's width, known before the view is shown and laid out.
    m_text->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // The 12-point margin lets a click just beside the text still place the caret.
    m_text->document()->setDocumentMargin(12);
    m_text->setAutoFillBackground(false);
    m_text->viewport()->setAutoFillBackground(false);
    // The box keeps the light look over the page in every theme.
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Window, Qt::transparent);
    palette.setColor(QPalette::Highlight, QColor(179, 215, 255));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    m_text->setPalette(palette);
    m_text->setTabChangesFocus(true);
    // Typing has its own undo history inside the text view, not the document's.
    m_text->setUndoRedoEnabled(true);
    m_text->setPlainText(box.text);
    connect(m_text, &QTextEdit::textChanged, this, [this] {
        if (m_updatingText)
            return;
        m_textTouched = true;
        refresh();
    });
}

FreeTextInlineEditor::~FreeTextInlineEditor() = default;

void FreeTextInlineEditor::begin()
{
    auto view = m_view.lock();
    if (m_began || m_finished || !view || !m_host)
        return;
    m_began = true;
    setGeometry(m_host->rect());
    m_host->installEventFilter(this);
    QPointer<FreeTextInlineEditor> self(this);

    onClickOutside = [self] {
        if (self)
            self->finish();
    };
    if (QWidget* viewWidget = view->viewWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(viewWidget);
        scrollTarget = area ? area : findScrollView(viewWidget);
    }

    m_text->onToggleTrait = [self](InlineEditTextView::Trait trait) {
        if (!self)
            return;
        if (trait == InlineEditTextView::Trait::bold)
            self->toggleBold();
        else
            self->toggleItalic();
    };
    m_text->onDone = [self] {
        if (self)
            self->finish();
    };
    m_text->onCancel = [self] {
        if (self)
            self->cancel();
    };

    m_frame->setGeometry(rect());
    m_frame->setDragReference(this);
    m_frame->onMove = [self](QPointF delta, DragPhase phase) {
        if (self)
            self->moveBox(delta, phase);
    };
    m_frame->onResize = [self](EditFrameHandle handle, QPointF delta, DragPhase phase) {
        if (self)
            self->resizeBox(handle, delta, phase);
    };

    m_bar->onFontFamily = [self](const QString& family) {
        if (self)
            self->applyFontFamily(family);
    };
    m_bar->onSizeStep = [self](double step) {
        if (self)
            self->applySizeStep(step);
    };
    m_bar->onBold = [self] {
        if (self)
            self->toggleBold();
    };
    m_bar->onItalic = [self] {
        if (self)
            self->toggleItalic();
    };
    m_bar->onColor = [self](const QColor& color) {
        if (self)
            self->applyColor(color);
    };
    m_bar->onDelete = [self] {
        if (self)
            self->deleteBox();
    };
    m_bar->onCancel = [self] {
        if (self)
            self->cancel();
    };
    m_bar->onDone = [self] {
        if (self)
            self->finish();
    };

    show();
    raise();
    // Scrolling and zooming lay the chrome out again over the box.
    m_observer = view->observe([self] {
        if (self)
            self->refresh();
    });
    refresh();
    m_text->setFocus();
    // A new box starts at the end of its (empty) text; an existing one where it was clicked.
    QTextCursor cursor = m_text->textCursor();
    cursor.setPosition(caretIndexAtTap().value_or(int(m_text->toPlainText().size())));
    m_text->setTextCursor(cursor);
}

bool FreeTextInlineEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The layer follows the host's size.
    if (watched == m_host && event->type() == QEvent::Resize && !m_finished)
        refresh();
    return InlineEditLayerView::eventFilter(watched, event);
}

void FreeTextInlineEditor::updateDraft(const std::function<void(FreeTextAnnotation&)>& change)
{
    if (change)
        applyStyleChange(change);
}

void FreeTextInlineEditor::toggleBold()
{
    applyStyleChange([](FreeTextAnnotation& d) {
        d.fontWeight = d.fontWeight == FontWeight::bold ? FontWeight::regular : FontWeight::bold;
    });
}

void FreeTextInlineEditor::toggleItalic()
{
    applyStyleChange([](FreeTextAnnotation& d) { d.isItalic = !d.isItalic; });
}

void FreeTextInlineEditor::applyFontFamily(const QString& family)
{
    // Bold and italic stay in the weight and the italic flag, not in the
    // name; a family the system lacks leaves the font as it was, unless it
    // is the one the box came with, which the bar lists too.
    const bool known = !FreeTextAnnotation::familyOfFontName(family).isEmpty() || family == m_original.shownFontName();
    applyStyleChange([family, known](FreeTextAnnotation& d) {
        if (known)
            d.fontName = family;
    });
}

void FreeTextInlineEditor::applySizeStep(double step)
{
    applyStyleChange([step](FreeTextAnnotation& d) { d.fontSize = std::clamp(std::round(d.fontSize + step), 8.0, 72.0); });
}

void FreeTextInlineEditor::applyColor(const QColor& color)
{
    applyStyleChange([color](FreeTextAnnotation& d) { d.color = hexString(color).value_or(d.color); });
}

void FreeTextInlineEditor::applyStyleChange(const std::function<void(FreeTextAnnotation&)>& change)
{
    if (m_finished)
        return;
    m_draft.text = m_text->toPlainText();
    change(m_draft);
    // An untouched existing box that sizes itself follows its new style.
    if (m_draft.autoSize && !m_isNew && !m_textTouched)
        m_draft.bounds = m_draft.fittedBounds();
    refresh();
    if (onDraftChanged)
        onDraftChanged();
    refocusTextView();
}

void FreeTextInlineEditor::refocusTextView()
{
    if (!m_began || m_finished || !isVisible())
        return;
    // The keyboard goes back to the box, unless the user is typing in another
    // text field (an inspector field, say).
    QWidget* focus = QApplication::focusWidget();
    const bool typingElsewhere = focus && focus != m_text
        && (qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractSpinBox*>(focus)
            || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus));
    if (!typingElsewhere)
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
    if (m_host)
        m_host->removeEventFilter(this);
    const bool hadFocus = m_text->hasFocus();
    m_text->document()->clearUndoRedoStacks();
    hide();
    if (hadFocus)
        m_text->clearFocus();
    auto callback = std::exchange(onFinish, nullptr);
    if (callback)
        callback(outcome);
}

} // namespace davu
