/*
 * Connects the triggered signal to fire, which runs the stored closure if there is one.
 */
#include "design/ClosureMenuItem.h"
#include "design/WidgetText.h"

namespace davu {

ClosureMenuItem::ClosureMenuItem(const QString& title, std::function<void()> handler, QObject* parent)
    : QAction(mnemonicSafe(title), parent), m_handler(std::move(handler))
{
    connect(this, &QAction::triggered, this, [this] { fire(); });
}

void ClosureMenuItem::fire()
{
    if (m_handler) {
        // The local copy keeps the closure alive even if running it deletes this item.
        const auto h = m_handler;
        h();
    }
}

} // namespace davu
