/*
 * Routes the clicked signal through fire to the stored handler, which is read at click time, so
 * setHandler takes effect without reconnecting.
 */
#include "design/ClosureButton.h"
#include "design/WidgetText.h"

namespace davu {

ClosureButton::ClosureButton(const QString& title, Handler handler, QWidget* parent)
    : QPushButton(mnemonicSafe(title), parent), m_handler(std::move(handler))
{
    m_action = connect(this, &QPushButton::clicked, this, [this] { fire(); });
}

void ClosureButton::fire()
{
    if (m_handler) {
        const Handler h = m_handler; // the handler may replace itself
        h();
    }
}

void ClosureButton::replaceAction(std::function<void()> action)
{
    // Without this, one click would run both the old and the new action.
    disconnect(m_action);
    m_action = connect(this, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
}

} // namespace davu
