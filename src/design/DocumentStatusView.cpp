/*
 * Places an icon, a name and a status line with its dot by hand, without a Qt layout. The m_edited
 * flag decides the status word and the dot colour, and refresh() applies both; the constructor,
 * setEdited() and the theme hook go through it. Because the word's width affects the size,
 * refresh() ends by announcing a new size hint and placing the parts again, as setNameMaxWidth()
 * does.
 */
#include "design/DocumentStatusView.h"

#include "design/DSFont.h"
#include "design/DesignIcons.h"
#include "design/DesignTexts.h"
#include "design/Theme.h"

namespace davu {

DocumentStatusView::DocumentStatusView(const QString& documentName, QWidget* parent)
    : DSLayerView(parent), m_iconView(new VexaIconView), m_nameLabel(new DSLabel), m_statusLabel(new DSLabel), m_dot(new DSLayerView)
{
    m_iconView->setImage(iconImageForID(QStringLiteral("ui-pdf")));
    m_nameLabel->setFont(DSFont::system(13, QFont::DemiBold));
    m_nameLabel->setTextColor(DSPalette::textPrimary());
    m_nameLabel->setLineBreak(DSLabel::LineBreak::truncateMiddle);
    m_statusLabel->setFont(DSFont::system(11));
    m_statusLabel->setTextColor(DSPalette::textSecondary());
    // Half of the dot's side of 7, which makes it a circle.
    m_dot->layer().setCornerRadius(3.5);
    // No layout adopts the parts, so they are given their parent here.
    for (QWidget* w : {static_cast<QWidget*>(m_iconView), static_cast<QWidget*>(m_nameLabel),
                       static_cast<QWidget*>(m_statusLabel), static_cast<QWidget*>(m_dot)})
        w->setParent(this);
    setFixedHeight(36);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_nameLabel->setText(documentName);
    m_nameLabel->setToolTip(documentName);
    ThemeCenter::shared().registerView(this, QStringLiteral("dot"),
                                       [](QWidget* v) { static_cast<DocumentStatusView*>(v)->refresh(); });
    refresh();
}

void DocumentStatusView::setEdited(bool edited)
{
    m_edited = edited;
    refresh();
}

void DocumentStatusView::refresh()
{
    m_statusLabel->setText(m_edited ? designtexts::toolbarUnsaved() : designtexts::commonSaved());
    m_dot->layer().setBackgroundColor(resolvedCGColor(this, m_edited ? DSPalette::warning() : DSPalette::success()));
    updateGeometry();
    // The outer layout may leave the size as it is, and then no resize event comes, so the parts
    // are placed here as well.
    layoutParts();
}

void DocumentStatusView::setNameMaxWidth(qreal width)
{
    m_nameMaxWidth = width;
    updateGeometry();
    layoutParts();
}

int DocumentStatusView::nameWidth() const
{
    // With the limit at 220, a name 300 wide gets 220 and one 90 wide keeps 90.
    return std::min(m_nameLabel->naturalWidth(), int(m_nameMaxWidth));
}

QSize DocumentStatusView::sizeHint() const
{
    // The wider of the two rows counts. The name starts at 34 and the status word at 47, so a name
    // of 100 and a word of 50 give max(134, 97) = 134.
    const int w = std::max(28 + 6 + nameWidth(), 28 + 6 + 1 + 7 + 5 + m_statusLabel->naturalWidth());
    return QSize(w, 36);
}

QSize DocumentStatusView::minimumSizeHint() const
{
    // The name is left out because it can be truncated, while the status word keeps its full
    // width.
    return QSize(28 + 6 + 1 + 7 + 5 + m_statusLabel->naturalWidth(), 36);
}

void DocumentStatusView::resizeEvent(QResizeEvent* event)
{
    DSLayerView::resizeEvent(event);
    layoutParts();
}

void DocumentStatusView::layoutParts()
{
    m_iconView->setGeometry(0, (height() - 28) / 2, 28, 28);
    const int nameX = 28 + 6;
    const int nameH = m_nameLabel->sizeHint().height();
    // The name also yields to the room left: in a chip 150 wide, 116 remain after the icon, so a
    // name of 200 is cut to 116. The inner max keeps the width from going negative.
    m_nameLabel->setGeometry(nameX, 1, std::min(nameWidth(), std::max(0, width() - nameX)), nameH);
    const int statusX = nameX + 1 + 7 + 5;
    const int statusH = m_statusLabel->sizeHint().height();
    const int statusY = 1 + nameH + 1;
    m_statusLabel->setGeometry(statusX, statusY, std::max(0, std::min(m_statusLabel->naturalWidth(), width() - statusX)),
                               statusH);
    m_dot->setGeometry(nameX + 1, statusY + (statusH - 7) / 2, 7, 7);
}

} // namespace davu
