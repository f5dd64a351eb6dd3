/*
 * Wraps a line edit in a themed box with an optional leading icon, a focus or error ring and one
 * trailing slot. The editor reports focus changes, Return and user edits through callbacks;
 * focusChanged and edited update the state flags, and refreshLook turns those flags into layer,
 * ring and palette colours. The trailing slot holds the view setTrailing last put there, such as
 * the reveal button of a secure field or the clear button. Text set from code does not pass
 * through edited, so the methods that set it update the clear button themselves.
 */
#include "design/DSInputField.h"

#include "design/ClosureButton.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>

namespace davu {
namespace {
const QColor kErrorColor = QColor::fromRgbF(0.898f, 0.282f, 0.302f, 1.0f);
} // namespace

void DSFocusTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (onFocus)
        onFocus(true);
}

void DSFocusTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // A popup (a menu, the context menu) borrows the focus only for a moment.
    if (onFocus && event->reason() != Qt::PopupFocusReason)
        onFocus(false);
}

void DSFocusTextField::keyPressEvent(QKeyEvent* event)
{
    // The result of onReturn decides who handles the key: true swallows it, otherwise QLineEdit
    // processes it as usual.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && onReturn && onReturn()) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

DSInputField::DSInputField(const Options& options, QWidget* parent)
    : DSLayerView(parent), m_editor(new DSFocusTextField), m_row(new QHBoxLayout(this)), m_secure(options.secure)
{
    // The names bind by position, so they must follow the order of the fields in Options.
    const auto& [text, placeholder, iconID, secure, alignment, font, height] = options;
    layer().setCornerRadius(8);
    layer().setBorderWidth(1);
    // Must come before the hook is registered, because refreshLook dereferences m_ring.
    m_ring = new FocusRingOverlay(this, 3, 11);
    ThemeCenter::shared().registerView(this, QStringLiteral("bg"),
                                       [](QWidget* v) { static_cast<DSInputField*>(v)->refreshLook(); });
    m_row->setSpacing(7);
    m_row->setContentsMargins(10, 0, 8, 0);
    if (iconID) {
        m_iconView = new VexaIconView;
        m_iconView->setImage(iconImageForID(*iconID));
        m_iconView->setTintColor(DSPalette::textTertiary());
        m_iconView->setFixedSize(17, 17);
        m_row->addWidget(m_iconView, 0, Qt::AlignVCenter);
    }
    m_editor->setFrame(false);
    m_editor->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_editor->setFont(font);
    m_editor->setAlignment(alignment | Qt::AlignVCenter);
    m_editor->setTextMargins(0, 0, 0, 0);
    m_editor->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_editor->setMinimumWidth(0);
    if (secure)
        m_editor->setEchoMode(QLineEdit::Password);
    m_row->addWidget(m_editor, 1, Qt::AlignVCenter);

    // The callbacks hold a weak pointer, so a late call after the field is gone does nothing.
    QPointer<DSInputField> weak(this);
    m_editor->onFocus = [weak](bool focused) {
        if (weak)
            weak->focusChanged(focused);
    };
    m_editor->onReturn = [weak]() -> bool {
        if (!weak || !weak->onSubmit)
            return false;
        weak->onSubmit();
        return true;
    };
    // QLineEdit emits textEdited for user input but not for setText, so onChange does not run when
    // code sets the text.
    QObject::connect(m_editor, &QLineEdit::textEdited, this, [weak](const QString& t) {
        if (weak)
            weak->edited(t);
    });
    m_editor->setPlaceholderText(placeholder);
    m_editor->setText(text);
    updateClearButton();
    setFixedHeight(int(std::lround(height)));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    refreshLook();
}

QString DSInputField::text() const
{
    return m_editor->text();
}

void DSInputField::setText(const QString& text)
{
    m_editor->setText(text);
    updateClearButton();
}

void DSInputField::refreshLook()
{
    const Appearance a = viewAppearance(this);
    layer().setBackgroundColor(DSPalette::surface().resolve(a));
    QColor border, ring;
    bool shown = true;
    // An error outranks focus, so a focused field with an error keeps the error colours.
    if (m_showsError) {
        border = kErrorColor;
        ring = kErrorColor;
        ring.setAlphaF(0.25f);
    } else if (m_focused) {
        border = DSPalette::accent().resolve(a);
        ring = DSPalette::accentSoft().resolve(a);
    } else {
        border = DSPalette::border().resolve(a);
        ring = DSPalette::accentSoft().resolve(a);
        shown = false;
    }
    layer().setBorderColor(border);
    m_ring->setRing(ring, shown);
    QPalette pal = m_editor->palette();
    pal.setColor(QPalette::Text, DSPalette::textPrimary().resolve(a));
    // Lets the layer's fill show behind the text.
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::PlaceholderText, DSPalette::textTertiary().resolve(a));
    pal.setColor(QPalette::Highlight, DSPalette::accent().resolve(a));
    m_editor->setPalette(pal);
}

void DSInputField::resizeEvent(QResizeEvent* event)
{
    DSLayerView::resizeEvent(event);
    refreshLook(); // the ring follows every layout pass
}

void DSInputField::focusChanged(bool focused)
{
    if (!focused && m_editor->hasFocus())
        return; // the editor kept the focus
    m_focused = focused;
    refreshLook();
}

void DSInputField::edited(const QString& text)
{
    // The first edit drops the error look, before onChange runs.
    if (m_showsError) {
        m_showsError = false;
        refreshLook();
    }
    updateClearButton();
    if (onChange)
        onChange(text);
}

void DSInputField::focus()
{
    if (window())
        m_editor->setFocus(Qt::OtherFocusReason);
    // With everything selected, the next typing replaces the old text.
    m_editor->selectAll();
}

void DSInputField::setTrailing(QWidget* view)
{
    if (m_trailing) {
        // The layout only lets go of the replaced view, which stays a child of the field; it must
        // be hidden too or it would still be drawn.
        m_row->removeWidget(m_trailing);
        m_trailing->hide();
    }
    m_trailing = view;
    // Joining the row makes the view a child of the field; shown before that, a parentless view
    // would open as its own window.
    m_row->addWidget(view, 0, Qt::AlignVCenter);
    view->show();
}

void DSInputField::enableReveal(const QString& showTitle, const QString& hideTitle)
{
    if (!m_secure)
        return;
    QPointer<DSInputField> weak(this);
    m_revealButton = new DSButton(showTitle, std::nullopt, DSButton::Style::ghost, false, [weak] {
        if (weak)
            weak->toggleReveal();
    }, 22);
    m_revealButton->setToolTip(showTitle);
    // Keeps the focus in the editor when the button is clicked.
    m_revealButton->setFocusPolicy(Qt::NoFocus);
    setTrailing(m_revealButton);
    m_revealTitles = {showTitle, hideTitle};
}

void DSInputField::toggleReveal()
{
    if (!m_secure)
        return;
    m_revealed = !m_revealed;
    m_editor->setEchoMode(m_revealed ? QLineEdit::Normal : QLineEdit::Password);
    if (m_revealButton) {
        // The title names what the next click does: the hide title while the text is readable.
        const QString title = m_revealed ? m_revealTitles.second : m_revealTitles.first;
        m_revealButton->setTitle(title);
    }
    if (m_focused)
        focus();
}

void DSInputField::enableClearButton(const QString& description, std::function<void()> onClear)
{
    QPointer<DSInputField> weak(this);
    auto* button = new ClosureButton(QString(), nullptr);
    button->setHandler([weak, onClear] {
        if (weak)
            weak->clear(onClear);
    });
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(description);
    button->setAccessibleName(description);
    button->setFixedSize(18, 18);
    button->setIconSize(QSize(15, 15));
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; }"));
    const IconImage symbol =
        systemSymbolImage(QStringLiteral("xmark.circle.fill"), 13, SystemIcons::Weight::regular, description);
    ThemeCenter::shared().registerView(button, QStringLiteral("tint"), [symbol](QWidget* v) {
        auto* b = static_cast<QPushButton*>(v);
        if (symbol.isNull()) {
            b->setIcon(QIcon());
            return;
        }
        // The tint is baked into the image, so a theme change has to build a new icon.
        const QImage img = symbol.toImage(QSizeF(15, 15), b->devicePixelRatioF(), DSPalette::textTertiary().current());
        b->setIcon(QIcon(QPixmap::fromImage(img)));
    });
    m_clearButton = button;
    setTrailing(button);
    // setTrailing has just shown the button; this hides it again when the field is empty.
    updateClearButton();
}

void DSInputField::clear(const std::function<void()>& onClear)
{
    m_editor->setText(QString());
    updateClearButton();
    // This, not onChange, reports the clearing, and the text is already empty when it runs.
    if (onClear)
        onClear();
    focus();
}

void DSInputField::updateClearButton()
{
    if (!m_clearButton)
        return;
    // A clear button that has been replaced in the trailing slot must stay hidden, whatever the
    // text.
    m_clearButton->setVisible(!m_editor->text().isEmpty() && m_trailing == m_clearButton);
}

} // namespace davu
