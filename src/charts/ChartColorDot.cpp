/*
 * Paints a colour swatch and links all swatches to one shared colour dialog. A left click makes
 * the dot the dialog's target; each colour change then goes to that target, which stores the hex
 * text, repaints and calls its owner's callback. The target is held by a guarded pointer, so a
 * destroyed dot simply stops receiving colours.
 */
#include "charts/ChartColorDot.h"

#include "model/ModelHelpers.h"
#include "strings/Strings.h"

#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace davu {

namespace {
QPointer<ChartColorDot>& target()
{
    static QPointer<ChartColorDot> dot;
    return dot;
}
} // namespace

QColor systemBlue()
{
    return QColor(0x00, 0x7A, 0xFF);
}

ChartColorDot::ChartColorDot(const QString& hex, std::function<void(const QString&)> onChange)
    : m_hex(hex), m_onChange(std::move(onChange))
{
    setFixedSize(26, 26);
    setToolTip(Strings::inspectorCustomColorTip());
    setAccessibleName(Strings::inspectorCustomColorTip());
    setCursor(Qt::PointingHandCursor);
}

QColor ChartColorDot::displayColor() const
{
    return colorFromHex(m_hex).value_or(systemBlue());
}

void ChartColorDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(displayColor());
    // The outline is black at 12 percent: 0.12 * 255 + 0.5 = 31.1, cut to an alpha of 31.
    p.setPen(QPen(QColor(0, 0, 0, int(0.12 * 255 + 0.5)), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 7, 7);
}

void ChartColorDot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        openPanel();
}

QColorDialog* ChartColorDot::sharedPanel()
{
    // Should the dialog be destroyed, the guarded pointer turns null and the next call creates and
    // connects a new one.
    static QPointer<QColorDialog> panel;
    if (!panel) {
        panel = new QColorDialog;
        panel->setAttribute(Qt::WA_DeleteOnClose, false);
        panel->setOption(QColorDialog::ShowAlphaChannel, false);
        // Without OK and Cancel there is no final step, so every change of the current colour
        // takes effect at once.
        panel->setOption(QColorDialog::NoButtons, true);
        QObject::connect(panel, &QColorDialog::currentColorChanged, panel, [](const QColor& color) {
            if (ChartColorDot* dot = target())
                dot->colorChanged(color);
        });
    }
    return panel;
}

ChartColorDot* ChartColorDot::panelTarget()
{
    return target();
}

void ChartColorDot::openPanel()
{
    QColorDialog* panel = sharedPanel();
    // Retarget first, so setting the start colour does not report to the old dot.
    target() = nullptr;
    panel->setCurrentColor(displayColor());
    target() = this;
    panel->show();
    panel->raise();
    panel->activateWindow();
}

void ChartColorDot::colorChanged(const QColor& color)
{
    // A colour without a hex form leaves the dot as it was and reports nothing.
    const std::optional<QString> hex = hexString(color);
    if (!hex)
        return;
    m_hex = *hex;
    update();
    if (m_onChange)
        m_onChange(*hex);
}

} // namespace davu
