/*
 * Builds a rounded message panel as a child of a host widget, centres it once and hands back a
 * small handle to it. The host owns the panel and the handle only watches it through a QPointer,
 * so the pointer clears itself if the host goes first.
 */
#include "editor/SVProgressLite.h"


#include <QLabel>
#include <QVBoxLayout>

namespace davu {

SVProgressLite SVProgressLite::show(QWidget* host, const QString& message)
{
    SVProgressLite holder;
    if (!host)
        return holder;
    auto* panel = new QWidget(host);
    panel->setObjectName(QStringLiteral("toastPanel"));
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#toastPanel { background: rgba(30, 30, 30, 215); border-radius: 12px; }"
                                        "QLabel { color: white; }"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(18, 12, 18, 12);
    auto* label = new QLabel(panel);
    // Messages may carry text from a document (a link's address): never markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(message);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setMaximumWidth(360);
    layout->addWidget(label);
    // The size must be settled before the move, which centres by it: a panel 200 wide in a host
    // 800 wide lands at x = 300.
    panel->adjustSize();
    panel->move((host->width() - panel->width()) / 2, (host->height() - panel->height()) / 2);
    panel->raise();
    panel->show();
    holder.m_panel = panel;
    return holder;
}

void SVProgressLite::dismiss()
{
    // Deletion waits for the event loop, and clearing the pointer makes a second call do nothing.
    if (m_panel)
        m_panel->deleteLater();
    m_panel.clear();
}

} // namespace davu
