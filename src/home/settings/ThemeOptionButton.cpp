/*
 * Builds a clickable theme choice from a framed preview with a tick and a title centred below. The
 * constructor fixes the structure, and refreshLook() turns selection and hover state into border,
 * tick and text styling. isSelectedOption is a plain field, so code that changes it has to call
 * refreshLook() for the change to show.
 */
#include "home/settings/ThemeOptionButton.h"

#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/ViewLayer.h"
#include "home/settings/SelectionDotView.h"
#include "home/settings/ThemePreviewView.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace davu {

QString ThemeOptionButton::titleFor(AppTheme theme)
{
    switch (theme) {
    case AppTheme::light: return Strings::stThemeLight();
    case AppTheme::dark: return Strings::stThemeDark();
    case AppTheme::system: break;
    }
    return Strings::stThemeSystem();
}

// The frame, tick and label start without a parent; adding them to the layouts of this button
// gives them one.
ThemeOptionButton::ThemeOptionButton(AppTheme theme, Handler handler, QWidget* parent)
    : ChromeHoverButton(QString(), std::move(handler), parent), m_theme(theme), m_frame(new DSLayerView),
      m_tick(new SelectionDotView), m_label(new DSLabel(titleFor(theme)))
{
    setToolTip(titleFor(theme));
    setAccessibleName(titleFor(theme));
    m_frame->layer().setCornerRadius(10);
    m_frame->setFixedHeight(80);
    auto* inset = new QVBoxLayout(m_frame);
    inset->setContentsMargins(3, 3, 3, 3);
    inset->addWidget(new ThemePreviewView(theme));
    m_tick->setFixedSize(16, 16);
    m_label->setLineBreak(DSLabel::LineBreak::truncateTail);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_frame);
    auto* caption = new QHBoxLayout;
    caption->setSpacing(6);
    caption->addStretch(1);
    caption->addWidget(m_tick);
    caption->addWidget(m_label);
    caption->addStretch(1);
    column->addLayout(caption);
    collapseHitTesting();
    // Styles the button as unselected at first, since isSelectedOption starts out false. It has to
    // come after the creation of the three child views it writes to.
    refreshLook();
}

void ThemeOptionButton::refreshLook()
{
    ViewLayer& frame = m_frame->layer();
    frame.setBorderWidth(isSelectedOption ? 2 : 1);
    // Selection wins over hover: a selected option keeps the accent border under the pointer.
    const DSColor& border = isSelectedOption ? DSPalette::accent()
                            : isHovering()   ? DSPalette::textTertiary()
                                             : DSPalette::border();
    frame.setBorderColor(resolvedCGColor(this, border));
    m_tick->isChecked = isSelectedOption;
    m_tick->update();
    m_label->setFont(DSFont::system(12.5, isSelectedOption ? QFont::DemiBold : QFont::Medium));
    m_label->setTextColor(isSelectedOption ? DSPalette::textPrimary() : DSPalette::textSecondary());
}

} // namespace davu
