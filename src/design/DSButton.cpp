/*
 * Builds a push button from an icon, a label and a chevron in a horizontal stack, and colours it
 * by style. The three static functions form the colour table; refreshLook picks from it by style,
 * hover and enabled state and hands the result to the layer and the child views. The constructor
 * creates all the views before it calls setTitle and refreshLook, which use them without null
 * checks. setTitleWraps switches a finished button between a fixed height and one that follows its
 * width.
 */
#include "design/DSButton.h"

#include "design/DSFont.h"
#include "design/DesignIcons.h"
#include "design/Theme.h"

#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace davu {
namespace {

// The accent blended 12 % towards black, per appearance.
QColor darkened(const QColor& c)
{
    const float f = 0.12f;
    // Scales each colour channel by 0.88 and keeps alpha: 0.5 becomes 0.44.
    return QColor::fromRgbF(c.redF() * (1 - f), c.greenF() * (1 - f), c.blueF() * (1 - f), c.alphaF());
}

} // namespace

DSColor DSButton::textColor(Style style)
{
    switch (style) {
    case Style::primary:
    case Style::hud: return DSColor::fixed(Qt::white);
    case Style::secondary:
    case Style::outline:
    case Style::ghost: return DSPalette::textPrimary();
    case Style::danger: return DSColor::fixed(QColor::fromRgbF(0.898f, 0.282f, 0.302f));
    case Style::hudDanger: return DSColor::fixed(QColor::fromRgbF(1.0f, 0.541f, 0.541f));
    }
    return DSPalette::textPrimary();
}

DSColor DSButton::idleFill(Style style)
{
    switch (style) {
    case Style::primary: return DSPalette::accent();
    case Style::secondary: return DSPalette::fill();
    case Style::outline: return DSPalette::surface();
    // Ghost, danger and both hud styles have no fill until hovered.
    default: return DSColor::fixed(Qt::transparent);
    }
}

DSColor DSButton::hoveredFill(Style style)
{
    switch (style) {
    case Style::primary: {
        const DSColor& a = DSPalette::accent();
        // Both variants are darkened, so the hover colour still follows the appearance when it is
        // resolved later.
        return DSColor(darkened(a.light()), darkened(a.dark()));
    }
    case Style::secondary: return DSPalette::fillHover();
    case Style::outline:
    case Style::ghost:
    case Style::danger: return DSPalette::hover();
    case Style::hud:
    case Style::hudDanger: return DSColor::fixed(QColor::fromRgbF(1, 1, 1, 0.12f));
    }
    return DSColor::fixed(Qt::transparent);
}

DSButton::DSButton(const QString& title, const std::optional<QString>& iconID, Style style, bool chevron,
                   Handler handler, qreal height, QWidget* parent)
    : ChromeHoverButton(QString(), std::move(handler), parent),
      m_style(style),
      m_iconView(new VexaIconView),
      m_label(new DSLabel),
      m_chevron(new VexaIconView),
      m_stack(new DSStackView(DSStackView::Orientation::horizontal)),
      m_hasIcon(iconID.has_value()),
      m_tintIcon(style == Style::primary || style == Style::hud || style == Style::hudDanger
                 || style == Style::danger),
      m_height(int(std::lround(height)))
{
    const bool hud = style == Style::hud || style == Style::hudDanger;
    layer().setCornerRadius(hud ? 9 : 8);
    const bool strong = style == Style::primary || style == Style::secondary;
    m_label->setFont(strong ? DSFont::system(13, QFont::DemiBold) : DSFont::system(12.5, QFont::Medium));
    m_label->setLineBreak(DSLabel::LineBreak::clip);
    m_label->setCompressible(false);

    m_stack->setSpacing(6);
    if (iconID) {
        m_iconView->setImage(iconImageForID(*iconID));
        m_iconView->setFixedSize(20, 20);
        m_stack->addArrangedSubview(m_iconView);
    }
    if (!title.isEmpty())
        m_stack->addArrangedSubview(m_label);
    if (chevron) {
        m_chevron->setImage(systemSymbolImage(QStringLiteral("chevron.down"), 9, SystemIcons::Weight::semibold));
        m_chevron->setFixedSize(10, 10);
        m_stack->addArrangedSubview(m_chevron);
    }

    // With an icon and a title 40 wide the row adds up to 8 + 20 + 6 + 40 + 12 = 86; without an
    // icon the left margin is 14.
    const int inset = m_hasIcon ? 8 : 14;
    const int trailing = title.isEmpty() ? inset : 12;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(inset, 0, trailing, 0);
    row->setSpacing(0);
    row->addWidget(m_stack, 0, Qt::AlignVCenter);
    setFixedHeight(m_height);
    // Without a title the button is a square of its height, 32 by 32 by default.
    if (title.isEmpty())
        setFixedWidth(m_height);
    else
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    setTitle(title);
    refreshLook();
    collapseHitTesting();
}

void DSButton::setTitle(const QString& text)
{
    m_label->setText(text);
    // The push button's own text is empty, so the tooltip and the accessible name have to carry
    // the title.
    setToolTip(text);
    setAccessibleName(text);
    updateGeometry();
}

void DSButton::setTitleWraps(bool wraps)
{
    m_label->setLineBreak(wraps ? DSLabel::LineBreak::wrap : DSLabel::LineBreak::clip);
    m_label->setCompressible(wraps);
    // Wrapped lines keep the one-line title's distance from the edges.
    const int pad = wraps ? std::max(0, (m_height - m_label->fontMetrics().height()) / 2) : 0;
    QMargins margins = layout()->contentsMargins();
    // Height 32 with a font 16 high gives a pad of 8 above and below, so a single line still takes
    // 32.
    margins.setTop(pad);
    margins.setBottom(pad);
    layout()->setContentsMargins(margins);
    if (wraps) {
        setMinimumHeight(m_height);
        // Lifts the upper bound left by setFixedHeight; otherwise further lines would have no
        // room.
        setMaximumHeight(QWIDGETSIZE_MAX);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Makes a layout ask heightForWidth how tall the button must be at the width it gets.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    } else {
        setFixedHeight(m_height);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    updateGeometry();
}

void DSButton::refreshLook()
{
    const DSColor text = textColor(m_style);
    // A disabled button keeps its idle fill even under the pointer.
    const DSColor fill = isEnabled() ? (isHovering() ? hoveredFill(m_style) : idleFill(m_style)) : idleFill(m_style);
    layer().setBackgroundColor(resolvedCGColor(this, fill));
    if (m_style == Style::outline) {
        layer().setBorderWidth(1);
        layer().setBorderColor(resolvedCGColor(this, DSPalette::border()));
    } else {
        layer().setBorderWidth(0);
    }
    m_label->setTextColor(text);
    const bool hud = m_style == Style::hud || m_style == Style::hudDanger;
    m_chevron->setTintColor(hud ? text : DSPalette::textSecondary());
    // Secondary, outline and ghost buttons tint only template images, so icons with colours of
    // their own are left alone.
    if (m_tintIcon || m_iconView->image().isTemplate())
        m_iconView->setTintColor(text);
    setViewAlpha(this, isEnabled() ? 1.0 : 0.4);
}

} // namespace davu
