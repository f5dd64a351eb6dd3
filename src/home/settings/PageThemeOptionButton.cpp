/*
 * Builds a choice button from a page preview above its title and restyles both from the selection
 * and hover state. The constructor creates the children and calls refreshLook() once; later
 * changes of selection need another call from the owner.
 */
#include "home/settings/PageThemeOptionButton.h"

#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/PagePreviewView.h"

#include <QVBoxLayout>

namespace davu {

PageThemeOptionButton::PageThemeOptionButton(const QString& title, const DSColor& pageColor,
                                             const DSColor& lineColor, Handler handler, QWidget* parent)
    : ChromeHoverButton(QString(), std::move(handler), parent), m_preview(new PagePreviewView(pageColor, lineColor)),
      m_label(new DSLabel(title))
{
    setToolTip(title);
    setAccessibleName(title);
    m_preview->setFixedSize(30, 38);
    m_label->setAlignment(Qt::AlignHCenter);
    m_label->setLineBreak(DSLabel::LineBreak::truncateTail);
    // Giving the layout this button as its parent makes the button own the preview and the label
    // once they are added.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_preview, 0, Qt::AlignHCenter);
    column->addWidget(m_label, 0, Qt::AlignHCenter);
    setMinimumWidth(40);
    collapseHitTesting();
    refreshLook();
}

void PageThemeOptionButton::refreshLook()
{
    // Selection wins over hover, so a selected option keeps its accent border under the pointer.
    // Only the border reacts to hover; the label depends on selection alone.
    m_preview->setBorderColor(isSelectedOption ? DSPalette::accent()
                              : isHovering()   ? DSPalette::textTertiary()
                                               : DSPalette::border());
    m_label->setFont(DSFont::system(11.5, isSelectedOption ? QFont::DemiBold : QFont::Medium));
    m_label->setTextColor(isSelectedOption ? DSPalette::accent() : DSPalette::textSecondary());
}

} // namespace davu
