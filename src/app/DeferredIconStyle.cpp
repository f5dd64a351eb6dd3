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
    // What the widget asking was like (direction, palette, state): the
    // widget itself may be gone when the icon is made.
    std::optional<QStyleOption> option;
    bool knownNotNull; // answered without making it
    std::optional<QIcon> made;

    const QIcon& icon()
    {
        if (!made) {
            // A style replaced since: the application's current one.
            QStyle* from = style ? style.data() : QApplication::style();
            made = from->standardIcon(which, option ? &*option : nullptr);
        }
        return *made;
    }
};

// Answers every question with the base style's icon, made on the first
// one; whether it is null too, except for the bars' extension icon, which
// the bars ask while laying out and every style has.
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
    bool isNull() override { return !m_icon->knownNotNull && m_icon->icon().isNull(); }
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
    std::optional<QStyleOption> asked;
    if (option) {
        asked = *option;
    } else if (widget) {
        asked.emplace();
        asked->initFrom(widget);
    }
    const bool extension = icon == SP_ToolBarHorizontalExtensionButton || icon == SP_ToolBarVerticalExtensionButton;
    return QIcon(new DeferredIconEngine(std::make_shared<DeferredIcon>(DeferredIcon{baseStyle(), icon, asked, extension, {}})));
}

} // namespace davu
