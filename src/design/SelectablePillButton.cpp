/*
 * Lays out an optional icon and a title in a centred row and colours them from kind, selection and
 * hover. The constructor fixes what depends only on the kind, such as height and corner radius,
 * then calls refreshLook for the rest. The icon view stays null when no icon is given, so later
 * code tests it before use.
 */
#include "design/SelectablePillButton.h"

#include "design/DSFont.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"

#include <QHBoxLayout>

namespace davu {

SelectablePillButton::SelectablePillButton(const QString& title, const std::optional<QString>& iconID, Kind kind,
                                           Handler handler, QWidget* parent)
    : ChromeHoverButton(QString(), std::move(handler), parent), m_kind(kind), m_label(new DSLabel(title))
{
    if (iconID) {
        m_iconView = new VexaIconView;
        m_iconView->setImage(iconImageForID(*iconID));
        m_iconView->setFixedSize(20, 20);
    }
    setToolTip(title);
    setAccessibleName(title);
    // A chip is 24 tall, so a radius of 12 rounds its ends fully; a pill is 34 tall and 9 only
    // softens its corners.
    layer().setCornerRadius(kind == Kind::pill ? 9 : 12);
    m_label->setLineBreak(DSLabel::LineBreak::clip);
    m_label->setCompressible(false);
    auto* row = new DSStackView(DSStackView::Orientation::horizontal);
    row->setSpacing(6);
    if (m_iconView)
        row->addArrangedSubview(m_iconView);
    row->addArrangedSubview(m_label);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(10, 0, 10, 0);
    outer->addWidget(row, 0, Qt::AlignCenter);
    setFixedHeight(kind == Kind::pill ? 34 : 24);
    refreshLook();
    collapseHitTesting();
}

// Selection wins over hover: a selected button keeps its soft accent fill under the pointer.
void SelectablePillButton::refreshLook()
{
    const bool pill = m_kind == Kind::pill;
    DSColor fill;
    if (m_selected)
        fill = DSPalette::accentSoft();
    else if (isHovering())
        fill = pill ? DSPalette::hover() : DSPalette::border();
    else
        fill = pill ? DSPalette::surface() : DSPalette::track();
    layer().setBackgroundColor(resolvedCGColor(this, fill));
    layer().setBorderWidth(pill ? 1 : 0);
    layer().setBorderColor(resolvedCGColor(this, m_selected ? DSPalette::accent() : DSPalette::border()));
    if (pill)
        m_label->setFont(DSFont::system(12.5, m_selected ? QFont::DemiBold : QFont::Medium));
    else
        m_label->setFont(DSFont::system(11.5, QFont::DemiBold));
    DSColor text = m_selected ? DSPalette::accent() : (pill ? DSPalette::textPrimary() : DSPalette::textSecondary());
    m_label->setTextColor(text);
    if (m_iconView)
        m_iconView->setTintColor(m_selected ? DSPalette::accent() : DSPalette::textSecondary());
    // A pill's title is heavier when selected, which can change its width, so the layout is told
    // to measure again.
    updateGeometry();
}

} // namespace davu
