/*
 * Combines a plain-text editor, a placeholder label and a focus ring in one box of fixed height.
 * Edits arrive through textChanged, which updates the placeholder and then calls onChange. Focus
 * changes are caught by an event filter on the editor and passed to setFocusedLook, which sets the
 * border and the ring together.
 */
#include "design/DSTextArea.h"

#include "design/DSFont.h"
#include "design/Theme.h"

#include <QEvent>
#include <QPointer>
#include <QScrollBar>

namespace davu {
namespace {

// The editor with its text inset: 8 points plus the line padding across (so
// text starts where the placeholder does), 9 points down.
class InsetTextView : public QPlainTextEdit {
public:
    explicit InsetTextView(QWidget* parent) : QPlainTextEdit(parent) { setViewportMargins(13, 9, 8, 9); }
};

} // namespace

DSTextArea::DSTextArea(const QString& text, const QString& placeholder, qreal height, QWidget* parent)
    : DSLayerView(parent), m_textView(new InsetTextView(this)), m_placeholder(new DSLabel(QString(), this))
{
    m_placeholder->setFont(DSFont::system(13.5));
    m_placeholder->setTextColor(DSPalette::textTertiary());
    m_placeholder->setLineBreak(DSLabel::LineBreak::truncateTail);
    makePassThrough(m_placeholder);
    layer().setCornerRadius(10);
    layer().setBorderWidth(1);
    m_ring = new FocusRingOverlay(this, 3, 13);
    ThemeCenter::shared().registerView(this, QStringLiteral("bg"), [](QWidget* v) {
        auto* self = static_cast<DSTextArea*>(v);
        self->layer().setBackgroundColor(DSPalette::surface().current());
        self->layer().setBorderColor(DSPalette::border().current());
        QPalette pal = self->m_textView->palette();
        pal.setColor(QPalette::Text, DSPalette::textPrimary().current());
        // A transparent base lets the box's own rounded background show through the editor.
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::Highlight, DSPalette::accent().current());
        self->m_textView->setPalette(pal);
    });
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setFont(DSFont::system(13.5));
    m_textView->setUndoRedoEnabled(true);
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_textView->viewport()->setAutoFillBackground(false);
    m_textView->setAutoFillBackground(false);
    // The text position comes from the viewport margins alone; a document margin would shift the
    // text away from the placeholder.
    m_textView->document()->setDocumentMargin(0);
    // Focus events go to the editor and not to this box, so they have to be watched here.
    m_textView->installEventFilter(this);
    m_placeholder->raise();
    setFixedHeight(int(std::lround(height)));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_placeholder->setText(placeholder);
    // Set before textChanged is connected, so the initial text is not reported through onChange.
    // That is why the placeholder is updated by hand on the next step.
    m_textView->setPlainText(text);
    m_placeholder->setHidden(!text.isEmpty());
    QPointer<DSTextArea> weak(this);
    QObject::connect(m_textView, &QPlainTextEdit::textChanged, this, [weak] {
        if (weak)
            weak->textChanged();
    });
}

void DSTextArea::resizeEvent(QResizeEvent* event)
{
    DSLayerView::resizeEvent(event);
    // One point is left free on each side so the editor does not cover the border.
    m_textView->setGeometry(rect().adjusted(1, 1, -1, -1));
    const int ph = m_placeholder->sizeHint().height();
    // Matches the start of the text: the editor's inset of 1 plus its margins of 13 and 9 gives 14
    // across and 10 down. The width stops at 0 when the box is narrower than 26.
    m_placeholder->setGeometry(14, 10, std::max(0, width() - 14 - 12), ph);
}

void DSTextArea::textChanged()
{
    const QString text = m_textView->toPlainText();
    m_placeholder->setHidden(!text.isEmpty());
    if (onChange)
        onChange(text);
}

bool DSTextArea::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_textView) {
        // Losing focus to a popup, such as the editor's context menu, does not count as the end of
        // editing, so the ring stays on.
        if (event->type() == QEvent::FocusIn)
            setFocusedLook(true);
        else if (event->type() == QEvent::FocusOut
                 && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            setFocusedLook(false);
        else if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            // nothing: the ring keeps the shape it had when editing began
        }
    }
    // The filter only observes; the event goes on to the base class whatever was done above.
    return DSLayerView::eventFilter(watched, event);
}

void DSTextArea::setFocusedLook(bool editing)
{
    m_editing = editing;
    // Colours are resolved for the appearance at the time of this call.
    const Appearance a = viewAppearance(this);
    layer().setBorderColor((editing ? DSPalette::accent() : DSPalette::border()).resolve(a));
    m_ring->setRing(DSPalette::accentSoft().resolve(a), editing);
}

} // namespace davu
