/*
 * Keeps one colour dialog and one signal connection for the whole process, both in function-local
 * statics. panel() creates the dialog on first use, and again if it has been deleted, since the
 * QPointer is then null. serve() moves the connection from the previous client to the new one and
 * shows the dialog.
 */
#include "inspector/SharedColorPanel.h"

#include <QColorDialog>
#include <QPointer>

namespace davu {

namespace {

QPointer<QColorDialog>& sharedPanel()
{
    static QPointer<QColorDialog> panel;
    return panel;
}

QMetaObject::Connection& currentConnection()
{
    static QMetaObject::Connection connection;
    return connection;
}

} // namespace

QColorDialog* SharedColorPanel::panel()
{
    QPointer<QColorDialog>& p = sharedPanel();
    if (!p) {
        p = new QColorDialog;
        p->setAttribute(Qt::WA_DeleteOnClose, false);
        p->setOption(QColorDialog::ShowAlphaChannel, false);
        p->setOption(QColorDialog::NoButtons, true);
        p->setModal(false);
        // The panel serves the inspector; showing it must not take the keyboard away.
        p->setAttribute(Qt::WA_ShowWithoutActivating, true);
    }
    return p;
}

void SharedColorPanel::serve(QObject* owner, std::function<void(const QColor&)> client,
                             const std::optional<QColor>& shown)
{
    QColorDialog* p = panel();
    // Disconnecting before the colour is set keeps the previous client from receiving the next
    // one's colour.
    QObject::disconnect(currentConnection());
    if (shown)
        p->setCurrentColor(*shown);
    // With owner as the context object, Qt drops the connection when owner is destroyed.
    currentConnection() = QObject::connect(p, &QColorDialog::currentColorChanged, owner,
                                           [client = std::move(client)](const QColor& c) { client(c); });
    p->show();
    p->raise();
}

} // namespace davu
