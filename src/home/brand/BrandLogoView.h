#pragma once
// The application's icon and name in a row.
#include "platform/gui/IconImage.h"

#include <QWidget>

namespace davu {

class BrandLogoView : public QWidget {
public:
    BrandLogoView(qreal iconSize, qreal fontSize, QWidget* parent = nullptr);
    // The application's icon with its border ("app_icon_border").
    static IconImage appIcon(qreal size);
};

} // namespace davu
