/*
 * Keeps one process-wide answer to whether the desktop prefers dark. The constructor starts from
 * the palette's lightness, lets a portal answer replace it, then subscribes to the portal's change
 * signal on the session bus. Later signals go through the same decoding as the first read and end
 * in setDark, where the stored value changes and listeners are told. The first call of instance()
 * runs all of this, so it has to come after QGuiApplication exists.
 */
#include "SystemAppearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QPalette>

namespace davu {
namespace {

const char* kService = "org.freedesktop.portal.Desktop";
const char* kPath = "/org/freedesktop/portal/desktop";
const char* kInterface = "org.freedesktop.portal.Settings";
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

// The portal answers 1 for "prefer dark", 2 for "prefer light", 0 for none.
bool schemeIsDark(const QVariant& v, bool& known)
{
    QVariant inner = v;
    // A value may arrive inside one D-Bus variant or several, so the layers are peeled until a
    // plain value is left: a 1 wrapped twice still ends as 1.
    while (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = inner.toUInt(&ok);
    known = ok;
    return ok && scheme == 1;
}

} // namespace

SystemAppearance& SystemAppearance::instance()
{
    static SystemAppearance* shared = new SystemAppearance; // lives for the process
    return *shared;
}

SystemAppearance::SystemAppearance()
{
    // The fallback: the platform palette as the desktop gave it, read before
    // the application installs a palette of its own.
    const QPalette pal = QGuiApplication::palette();
    // Lightness runs from 0 to 255, so a window colour of 127 counts as dark and 128 as light.
    m_dark = pal.color(QPalette::Window).lightness() < 128;

    bool dark = false;
    if (readPortal(dark)) {
        m_portal = true;
        m_dark = dark;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                    QStringLiteral("SettingChanged"), this,
                    SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    }
}

bool SystemAppearance::readPortal(bool& dark) const
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // Plain calls with a short timeout: no introspection, no service start-up wait.
    for (const char* method : {"ReadOne", "Read"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                                           QString::fromLatin1(kInterface),
                                                           QString::fromLatin1(method));
        call << kNamespace << kKey;
        // The call blocks for at most 500 ms, so two unanswered methods hold up the caller for
        // about a second.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 500);
        // A portal that lacks ReadOne replies with an error, and the loop goes on to Read.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            continue;
        bool known = false;
        // This writes dark even when the value is not a number, so callers may use it only after a
        // true return.
        dark = schemeIsDark(reply.arguments().constFirst(), known);
        if (known)
            return true;
    }
    return false;
}

void SystemAppearance::portalSettingChanged(const QString& nameSpace, const QString& key,
                                            const QDBusVariant& value)
{
    // The signal reports changes of other portal settings too.
    if (nameSpace != kNamespace || key != kKey)
        return;
    bool known = false;
    const bool dark = schemeIsDark(value.variant(), known);
    if (known)
        setDark(dark);
}

void SystemAppearance::overrideForTesting(bool dark)
{
    setDark(dark);
}

void SystemAppearance::setDark(bool dark)
{
    // Setting the same value again emits nothing. On a real change the member is stored first, so
    // a slot that asks prefersDark() sees the new value.
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit changed(dark);
}

} // namespace davu
