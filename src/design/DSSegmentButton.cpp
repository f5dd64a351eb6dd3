/*
 * Lays out an icon, a title and a count badge in a centred row and drops the icon when space runs
 * short. naturalWidth is the shared measure: the size hints build on it, and resizeEvent compares
 * the real width with it to show or hide the icon. setSelectedSegment only stores its flag, so
 * refreshLook has to follow it. Because that changes the font weight, and with it the width,
 * refreshLook also requests a new layout.
 */
#include "design/DSSegmentButton.h"

#include "design/DSFont.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"

#include <QHBoxLayout>

namespace davu {

DSSegmentButton::DSSegmentButton(const QString& title, std::optional<int> count, const std::optional<QString>& iconID,
                                 bool small, Handler handler, QWidget* parent)
    : ChromeHoverButton(QString(), std::move(handler), parent),
      m_label(new DSLabel(title)),
      m_badge(new DSLabel),
      m_badgeBox(new DSLayerView),
      m_row(new DSStackView(DSStackView::Orientation::horizontal)),
      m_small(small)
{
    if (iconID) {
        IconImage image;
        // The prefix selects a system symbol and is cut off first: "sf:star" asks for "star". Any
        // other ID goes to iconImageForID unchanged.
        if (iconID->startsWith(QLatin1String("sf:")))
            image = systemSymbolImage(iconID->mid(3), 13, SystemIcons::Weight::medium, title);
        else
            image = iconImageForID(*iconID);
        m_iconView = new VexaIconView;
        m_iconView->setImage(image);
    }
    setToolTip(title);
    setAccessibleName(title);
    layer().setCornerRadius(8);
    layer().setShadowColor(Qt::black);
    layer().setShadowOffset(QPointF(0, 0.5));
    layer().setShadowRadius(1.5);

    m_badge->setFont(DSFont::system(10.5, QFont::DemiBold));
    m_badge->setAlignment(Qt::AlignCenter);
    m_badge->setLineBreak(DSLabel::LineBreak::clip);
    m_badge->setCompressible(false);
    m_badgeBox->layer().setCornerRadius(8);
    auto* badgeLayout = new QHBoxLayout(m_badgeBox);
    badgeLayout->setContentsMargins(5, 0, 5, 0);
    badgeLayout->addWidget(m_badge, 0, Qt::AlignVCenter);
    // A height of 16 with the corner radius of 8 makes the ends half circles.
    m_badgeBox->setFixedHeight(16);
    m_badgeBox->setMinimumWidth(18);

    m_label->setLineBreak(DSLabel::LineBreak::truncateTail);
    m_label->setCompressible(false);
    m_row->setSpacing(small ? 4 : 6);
    if (m_iconView) {
        const int side = small ? 14 : 16;
        m_iconView->setFixedSize(side, side);
        m_row->addArrangedSubview(m_iconView);
    }
    if (!title.isEmpty())
        m_row->addArrangedSubview(m_label);
    m_row->addArrangedSubview(m_badgeBox);

    // The inset and the height below are repeated in naturalWidth and the size hints, so change
    // them together.
    const int inset = small ? 6 : 12;
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(inset, 0, inset, 0);
    outer->addWidget(m_row, 0, Qt::AlignCenter);
    setFixedHeight(small ? 26 : 28);
    // Must come after the badge box is in the row: making a widget visible while it has no parent
    // would open it as a window.
    setCount(count);
    refreshLook();
    collapseHitTesting();
}

int DSSegmentButton::iconShare() const
{
    // Without a title the icon is the segment's main content, so it reports no share and is never
    // hidden.
    if (!m_iconView || m_label->text().isEmpty())
        return 0;
    return m_iconView->width() + m_row->spacing();
}

int DSSegmentButton::naturalWidth() const
{
    // A hidden icon is left out of the row's own hint; count it back.
    const int hidden = m_iconView && m_iconView->isHidden() ? iconShare() : 0;
    // Gives the same result whether the icon is shown or not. For a regular segment with a row of
    // 82 including the icon: 24 + 82 = 106 when shown, 24 + 60 + 22 = 106 when hidden. Otherwise
    // hiding the icon would lower the threshold in resizeEvent and bring it straight back.
    return (m_small ? 6 : 12) * 2 + m_row->sizeHint().width() + hidden;
}

void DSSegmentButton::resizeEvent(QResizeEvent* event)
{
    ChromeHoverButton::resizeEvent(event);
    if (iconShare() > 0)
        m_iconView->setVisible(width() >= naturalWidth());
}

void DSSegmentButton::setPreferredWidth(int width)
{
    m_preferredWidth = width;
    updateGeometry();
}

QSize DSSegmentButton::sizeHint() const
{
    // The preferred width can only widen the segment: with a natural width of 106, asking for 90
    // still gives 106 and asking for 120 gives 120.
    return QSize(std::max(naturalWidth(), m_preferredWidth), m_small ? 26 : 28);
}

QSize DSSegmentButton::minimumSizeHint() const
{
    return QSize(naturalWidth() - iconShare(), m_small ? 26 : 28);
}

void DSSegmentButton::setCount(std::optional<int> count)
{
    m_count = count;
    m_badge->setText(count ? QString::number(*count) : QString());
    // Only a missing count hides the badge; a count of 0 is shown as "0".
    m_badgeBox->setHidden(!count.has_value());
    updateGeometry();
}

void DSSegmentButton::refreshLook()
{
    layer().setBackgroundColor(m_selected ? resolvedCGColor(this, DSPalette::segmentSelected())
                                          : QColor(Qt::transparent));
    layer().setShadowOpacity(m_selected ? 0.14 : 0.0);
    // The label gets its font only here, so the constructor must call this method before the
    // segment is measured.
    m_label->setFont(DSFont::system(m_small ? 12 : 12.5, m_selected ? QFont::DemiBold : QFont::Medium));
    const DSColor text = m_selected || isHovering() ? DSPalette::textPrimary() : DSPalette::textSecondary();
    m_label->setTextColor(text);
    if (m_iconView)
        m_iconView->setTintColor(text);
    m_badgeBox->layer().setBackgroundColor(
        resolvedCGColor(this, m_selected ? DSPalette::accentSoft() : DSPalette::border()));
    m_badge->setTextColor(m_selected ? DSPalette::accent() : DSPalette::textSecondary());
    updateGeometry();
}

} // namespace davu
