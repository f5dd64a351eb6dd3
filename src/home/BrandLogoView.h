#pragma once
// The application's icon and name in a row.
#include <QWidget>

namespace davu {

class BrandLogoView : public QWidget {
public:
    BrandLogoView(qreal iconSize, qreal fontSize, QWidget* parent = nullptr);
};

} // namespace davu
