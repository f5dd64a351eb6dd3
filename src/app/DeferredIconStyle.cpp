#include "app/DeferredIconStyle.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <memory>
#include <optional>

namespace davu {
namespace {

// What the base style answers, asked once, when first needed.
struct DeferredIcon {
    QPointer<QStyle> style;
    QStyle::StandardPixmap which;
    Qt::LayoutDirection direction;
    std::optional<QIcon> made;

    const QIcon& icon()
    {
        if (!made) {
            QStyleOption option;
            option.direction = direction;
            made = style ? style->standardIcon(which, &option) : QIcon();
        }
        return *made;
    }
};

// Answers every question with the base style's icon, made on the first
// one, except whether it is null: the bars ask that while laying out, and
// the default styles always have this icon.
class DeferredIconEngine : public QIconEngine {
public:
    explicit DeferredIconEngine(std::shared_ptr<DeferredIcon> icon)
        : m_icon(std::move(icon))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        m_icon->icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    // The made icon's own engine's answers: at a ratio of 1 QIcon hands the
    // size through unchanged.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_icon->icon().pixmap(size, 1.0, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return pixmap(size, mode, state).deviceIndependentSize().toSize();
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return m_icon->icon().pixmap(scale > 0 ? size / scale : size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_icon->icon().availableSizes(mode, state);
    }
    QString iconName() override { return m_icon->icon().name(); }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine* clone() const override { return new DeferredIconEngine(m_icon); }

private:
    std::shared_ptr<DeferredIcon> m_icon;
};

} // namespace

void DeferredIconStyle::install() { QApplication::setStyle(new DeferredIconStyle(QApplication::style())); }

DeferredIconStyle::DeferredIconStyle(QStyle* base)
    : QProxyStyle(base)
{
}

QIcon DeferredIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(icon, option, widget);
    const Qt::LayoutDirection direction = option ? option->direction
        : widget                                 ? widget->layoutDirection()
                                                 : QGuiApplication::layoutDirection();
    return QIcon(new DeferredIconEngine(std::make_shared<DeferredIcon>(DeferredIcon{baseStyle(), icon, direction, {}})));
}

} // namespace davu
