/*
 * Lets a plain widget report a chosen accessibility role: the role is kept as a dynamic property
 * on the widget, and a factory reads it back when Qt asks for the widget's interface.
 */
#include "design/DesignAccessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace davu {
namespace {

const char* kRoleProperty = "davuAccessibleRole";

QAccessibleInterface* roleFactory(const QString&, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    const QVariant role = object->property(kRoleProperty);
    // Null means "not mine", so widgets without the property keep the interface they would have
    // had.
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Role(role.toInt()));
}

} // namespace

void setAccessibleRole(QWidget* view, QAccessible::Role role)
{
    // The static initialiser runs on the first call alone, so the factory is installed once.
    static const bool installed = [] {
        QAccessible::installFactory(roleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    if (view)
        view->setProperty(kRoleProperty, int(role));
}

} // namespace davu
