/*
 * Paints a button itself, with layer, content and text in that order, and leaves the looks to
 * refreshLook. That method runs when the pointer enters or leaves, when the button is enabled or
 * disabled, and through the callback registered with the theme centre. The size queries follow the
 * button's layout if it has one. Once collapseHitTesting has been called, the children let the
 * mouse through to the button.
 */
#include "design/ChromeHoverButton.h"

#include "design/Theme.h"

#include <QEvent>
#include <QLayout>
#include <QPainter>

namespace davu {

ChromeHoverButton::ChromeHoverButton(const QString& title, Handler handler, QWidget* parent)
    : ClosureButton(title, std::move(handler), parent)
{
    setFlat(true);
    setAutoDefault(false);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover, false);
    setCursor(Qt::ArrowCursor);
    ThemeCenter::shared().registerView(this, QStringLiteral("chrome"), [](QWidget* v) {
        if (auto* b = dynamic_cast<ChromeHoverButton*>(v))
            b->refreshLook();
    });
}

// Without a layout or text the hint is empty, so a subclass that places its children by hand has
// to override this, as CategoryTabButton does.
QSize ChromeHoverButton::sizeHint() const
{
    if (layout())
        return layout()->sizeHint();
    if (!text().isEmpty())
        return QPushButton::sizeHint();
    return QSize(0, 0);
}

QSize ChromeHoverButton::minimumSizeHint() const
{
    if (layout())
        return layout()->minimumSize();
    return QSize(0, 0);
}

bool ChromeHoverButton::hasHeightForWidth() const
{
    return layout() ? layout()->hasHeightForWidth() : false;
}

int ChromeHoverButton::heightForWidth(int width) const
{
    // -1 is Qt's answer for a widget whose height does not depend on its width.
    return layout() ? layout()->totalHeightForWidth(width) : -1;
}

// Reaches only the descendants that exist at the time of the call. The flag makes showEvent and
// event repeat it for those added later.
void ChromeHoverButton::collapseHitTesting()
{
    m_collapses = true;
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void ChromeHoverButton::enterEvent(QEnterEvent*)
{
    m_hovering = true;
    refreshLook();
}

void ChromeHoverButton::leaveEvent(QEvent*)
{
    m_hovering = false;
    refreshLook();
}

void ChromeHoverButton::changeEvent(QEvent* event)
{
    ClosureButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        refreshLook();
}

// The base class's painting is not called, so the style draws no button frame.
void ChromeHoverButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_layer.paint(p, rect());
    paintContent(p);
    if (!text().isEmpty()) {
        p.setPen(palette().color(QPalette::ButtonText));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
}

void ChromeHoverButton::showEvent(QShowEvent* event)
{
    ClosureButton::showEvent(event);
    if (m_collapses)
        collapseHitTesting();
}

bool ChromeHoverButton::event(QEvent* event)
{
    // A child added later sends this event to its parent once it is polished, which is the moment
    // to make it let the mouse through too.
    if (m_collapses && event->type() == QEvent::ChildPolished)
        collapseHitTesting();
    return ClosureButton::event(event);
}

// Answers with the control itself and never one of its children. The point is in the coordinates
// of the control's parent, as geometry() is. A null or invisible control gives null.
QWidget* hitTestCollapsingToSelf(QWidget* control, const QPoint& pointInParent)
{
    if (!control || !control->isVisible())
        return nullptr;
    return control->geometry().contains(pointInParent) ? control : nullptr;
}

} // namespace davu
