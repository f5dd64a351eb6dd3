/*
 * Builds the whole card in its constructor: a column of icon tile, title and description, with the
 * handler stored in the inherited onClick that the base class works from.
 */
#include "design/ToolCardView.h"

#include "design/DSFont.h"
#include "design/DSIconTile.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/Theme.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace davu {

ToolCardView::ToolCardView(const QString& iconID, const QString& title, const QString& subtitle,
                           std::function<void()> onClick, QWidget* parent)
    : ClickableCardView(12, true, parent), m_title(new DSLabel(title)),
      m_subLabel(new DSLabel(subtitle))
{
    m_subLabel->setFont(DSFont::system(12));
    m_subLabel->setTextColor(DSPalette::textSecondary());
    m_subLabel->setLineBreak(DSLabel::LineBreak::wrap);
    m_subLabel->setMaximumLines(2);
    m_subLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    // The title may be cut with an ellipsis and the description stops at two lines, so the tooltip
    // carries both in full.
    setToolTip(title + QStringLiteral(" — ") + subtitle);
    m_title->setFont(DSFont::system(13.5, QFont::DemiBold));
    m_title->setTextColor(DSPalette::textPrimary());
    m_title->setLineBreak(DSLabel::LineBreak::truncateTail);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 14);
    column->setSpacing(0);
    column->addWidget(new DSIconTile(iconID, DSPalette::subtleBackground(), 36), 0, Qt::AlignLeft);
    column->addSpacing(12);
    column->addWidget(m_title);
    column->addSpacing(3);
    column->addWidget(m_subLabel);
    // Takes up spare height at the bottom, so the texts stay under the icon in a tall card.
    column->addStretch(1);
    // The parameter hides the member of the same name; without this-> the handler would never
    // reach the card.
    this->onClick = std::move(onClick);
}

} // namespace davu
