/*
 * Paints a dark translucent pill behind a child icon and an optional title label. The button's own
 * text stays empty, and its size is taken from the inner layout instead.
 */
#include "signatures/SigOverlayButton.h"

#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DesignIcons.h"
#include "design/VexaIconView.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace davu {

SigOverlayButton::SigOverlayButton(const std::optional<QString>& title, const QString& iconID, Handler handler,
                                   QWidget* parent)
    : ClosureButton(QString(), std::move(handler), parent)
{
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setSpacing(6);
    // An icon alone needs 6 + 15 + 6 = 27, which the minimum width raises to 28. With a title the
    // width is 10 + 15 + 6 + label + 12.
    row->setContentsMargins(title ? 10 : 6, 0, title ? 12 : 6, 0);
    m_icon = new VexaIconView();
    m_icon->setImage(iconImageForID(iconID));
    m_icon->setTintColor(DSColor::fixed(Qt::white));
    m_icon->setFixedSize(15, 15);
    // Clicks on the icon and the title belong to the button.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    if (title) {
        m_label = new DSLabel(*title);
        m_label->setFont(DSFont::system(12, QFont::DemiBold));
        m_label->setTextColor(DSColor::fixed(Qt::white));
        m_label->setLineBreak(DSLabel::LineBreak::truncateTail);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_label, 0, Qt::AlignVCenter);
        // The title is shown by a child label, so the button has to be given the name for screen
        // readers itself.
        setAccessibleName(*title);
    }
    setFixedHeight(28);
    setMinimumWidth(28);
}

QSize SigOverlayButton::sizeHint() const
{
    const QSize content = layout() ? layout()->sizeHint() : QSize(28, 28);
    return QSize(std::max(28, content.width()), 28);
}

QSize SigOverlayButton::minimumSizeHint() const
{
    // Equal to the preferred size, so a layout does not squeeze the title below its full width.
    return sizeHint();
}

void SigOverlayButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    // 0.78 * 255 is 198.9; rounding gives an alpha of 199 where a plain cast would give 198.
    p.setBrush(QColor(31, 39, 51, int(std::lround(0.78 * 255))));
    // A radius of half the 28 height makes the ends semicircles.
    p.drawRoundedRect(QRectF(rect()), 14, 14);
}

} // namespace davu
