/*
 * Draws a two-state switch and exposes it to accessibility as a check box. Mouse presses and
 * accessibility actions both end in toggle, which flips the state, repaints, notifies assistive
 * technology and then calls onChange. The constructor sets the initial state without reporting it.
 */
#include "design/DSToggle.h"

#include "design/DesignIcons.h"
#include "design/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>

namespace davu {
namespace {

// The switch as accessibility sees it: a check box that can be pressed.
class ToggleAccessible : public QAccessibleWidget {
public:
    explicit ToggleAccessible(QWidget* w) : QAccessibleWidget(w, QAccessible::CheckBox) {}
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = static_cast<DSToggle*>(widget())->isOn();
        return s;
    }
    QStringList actionNames() const override { return {pressAction(), toggleAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() || name == toggleAction())
            static_cast<DSToggle*>(widget())->accessibilityPerformPress();
    }
};

// Qt may ask with several class names for one object; this answers only for "QWidget" and only for
// a DSToggle, which is what makes the casts in ToggleAccessible valid. Null leaves the object to
// other factories.
QAccessibleInterface* toggleFactory(const QString& className, QObject* object)
{
    if (object && object->isWidgetType() && dynamic_cast<DSToggle*>(object) && className == QLatin1String("QWidget"))
        return new ToggleAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

DSToggle::DSToggle(bool isOn, const QString& accessibilityLabel, QWidget* parent) : QWidget(parent), m_on(isOn)
{
    // A static initialiser runs once, so the factory is installed with the first toggle and not
    // again for later ones.
    static const bool installed = [] {
        QAccessible::installFactory(toggleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setAccessibleName(accessibilityLabel);
    setFixedSize(36, 22);
    setAttribute(Qt::WA_TranslucentBackground);
    redrawOnAppearanceChange(this);
}

void DSToggle::toggle()
{
    m_on = !m_on;
    update();
    QAccessible::State changed;
    // Marks which state changed, not its new value, so it is true when switching off as well. The
    // new value is read through state.
    changed.checked = true;
    QAccessibleStateChangeEvent ev(this, changed);
    QAccessible::updateAccessibility(&ev);
    if (onChange)
        onChange(m_on);
}

bool DSToggle::accessibilityPerformPress()
{
    toggle();
    return true;
}

QRectF DSToggle::knobRect() const
{
    // At the fixed width of 36 the knob covers 16 to 34 when on and 2 to 20 when off, leaving a
    // margin of 2 at either end.
    const qreal x = m_on ? width() - 20 : 2;
    return QRectF(x, 2, 18, 18);
}

void DSToggle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && isEnabled())
        toggle();
    // Accepted for other buttons and when disabled too, so the press does not travel on to the
    // parent.
    event->accept();
}

void DSToggle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(resolvedCGColor(this, m_on ? DSPalette::accent() : DSPalette::track()));
    p.drawRoundedRect(QRectF(rect()), 11, 11);
    // The knob's soft shadow falls one point down, inside the track.
    const QRectF knob = knobRect();
    // Two faint ellipses, the larger first, reach 1 and then 0.5 beyond the knob. Where they
    // overlap the shade is darker, which softens the edge.
    for (int i = 2; i >= 1; --i) {
        p.setBrush(QColor::fromRgbF(0, 0, 0, 0.25f / 2));
        p.drawEllipse(knob.translated(0, 1).adjusted(-i * 0.5, -i * 0.5, i * 0.5, i * 0.5));
    }
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
}

} // namespace davu
