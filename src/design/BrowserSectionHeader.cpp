#include "design/BrowserSectionHeader.h"

#include "design/DSLabel.h"
#include "design/DSSectionCard.h"

namespace davu {

BrowserSectionHeader::BrowserSectionHeader(QWidget* parent) : QWidget(parent), m_label(makeCaptionLabel(QString()))
{
    m_label->setParent(this);
}

void BrowserSectionHeader::resizeEvent(QResizeEvent*)
{
    // 24 from the leading edge, the baseline box 8 above the bottom.
    const int height = m_label->sizeHint().height();
    m_label->setGeometry(24, this->height() - 8 - height, std::max(0, width() - 48), height);
}

} // namespace davu
