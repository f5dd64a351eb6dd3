/*
 * Draws white text on a rounded patch in the type's colour. The constructor sets the fixed part of
 * the look, and configure can be called again to change text and colour.
 */
#include "home/library/FileTypeBadgeView.h"

#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/Theme.h"

#include <QHBoxLayout>

namespace davu {

FileTypeBadgeView::FileTypeBadgeView(QWidget* parent) : DSLayerView(parent), m_label(new DSLabel)
{
    layer().setCornerRadius(4);
    m_label->setFont(DSFont::system(8, QFont::Black));
    m_label->setTextColor(DSColor::fixed(Qt::white));
    m_label->setAlignment(Qt::AlignCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 1, 4, 1);
    row->addWidget(m_label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FileTypeBadgeView::configure(const std::optional<QString>& badge, const DSColor& tint)
{
    m_label->setText(badge.value_or(QString()));
    layer().setBackgroundColor(resolvedCGColor(this, tint));
    setVisible(badge.has_value());
    // The size policy is fixed and the text has just changed, so the view is fitted to it here.
    adjustSize();
}

} // namespace davu
