/*
 * Loads the application icon from the compiled-in Qt resources and lays it beside the name;
 * appIcon is static, so the image can be had without the widget.
 */
#include "home/brand/BrandLogoView.h"

#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/VexaIconView.h"

#include <QFile>
#include <QHBoxLayout>

// The macro declares a function of the global namespace, so this wrapper has to stay outside
// namespace davu.
static void initHomeResources() { Q_INIT_RESOURCE(home); }

namespace davu {

IconImage BrandLogoView::appIcon(qreal size)
{
    initHomeResources();
    QFile file(QStringLiteral(":/davu/home/app_icon_border.svg"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return IconImage::fromSvg(file.readAll(), QSizeF(size, size), false);
}

BrandLogoView::BrandLogoView(qreal iconSize, qreal fontSize, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* icon = new VexaIconView;
    icon->setImage(appIcon(iconSize));
    const int side = int(iconSize);
    icon->setFixedSize(side, side);
    row->addWidget(icon);
    auto* name = new DSLabel(QStringLiteral("Davu ROR"));
    name->setFont(DSFont::system(fontSize, QFont::Bold));
    name->setTextColor(DSPalette::textPrimary());
    name->setLineBreak(DSLabel::LineBreak::truncateTail);
    // The name takes the width the icon leaves, and its tail is cut when that is too little.
    row->addWidget(name, 1);
    setAccessibleName(QStringLiteral("Davu ROR"));
}

} // namespace davu
