#pragma once

#include <QDBusVariant>
#include <QObject>

namespace davu {

// Follows the desktop's light or dark preference: the desktop portal's
// org.freedesktop.appearance color-scheme setting over D-Bus where a portal
// answers, else the lightness of the platform palette as it was before the
// application changed its own palette.
class SystemAppearance : public QObject {
    Q_OBJECT
public:
    static SystemAppearance& instance();

    bool prefersDark() const { return m_dark; }

    // Used by tests (and by nothing else) to stand in for the desktop.
    void overrideForTesting(bool dark);

signals:
    void changed(bool prefersDark);

private slots:
    void portalSettingChanged(const QString& nameSpace, const QString& key, const QDBusVariant& value);

private:
    SystemAppearance();
    void setDark(bool dark);
    bool readPortal(bool& dark) const;

    bool m_dark = false;
    bool m_portal = false;
};

} // namespace davu
