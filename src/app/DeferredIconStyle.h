#pragma once
// The application's style, with the icon of the bars' extension buttons
// made when it is first drawn rather than when the bar is made. Every menu
// bar and tool bar asks for that icon as it is built, and the default
// styles read it from PNG files; Qt's image reader lets plugins claim PNG
// before its own reader, so the first PNG read loads every image-format
// plugin installed (TIFF, WebP, MNG … with their libraries). The extension
// button shows only when a bar's items do not fit, so a start no longer
// pays for them.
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
