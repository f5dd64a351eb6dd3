#pragma once
// The application's style, with its standard icons made when first drawn
// or asked about rather than when a widget is made. The default styles
// read them from PNG files, and Qt's image reader lets plugins claim PNG
// before its own reader, so the first one read loads every image-format
// plugin installed (TIFF, WebP, MNG … with their libraries). Every menu bar
// asks for its extension button's icon as it is built, and that button
// shows only when the bar's items do not fit.
#include <QProxyStyle>

namespace davu {

class DeferredIconStyle : public QProxyStyle {
public:
    // Wraps the application's current style (the one the platform or the
    // -style argument chose) and makes the wrapper the application's style.
    static void install();

    explicit DeferredIconStyle(QStyle* base);

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

} // namespace davu
