#pragma once

#include <QPushButton>
#include <functional>

namespace davu {

// A push button that runs a closure when clicked; its title is shown as
// written ("&" included).
class ClosureButton : public QPushButton {
public:
    using Handler = std::function<void()>;

    ClosureButton(const QString& title, Handler handler, QWidget* parent = nullptr);

    const Handler& handler() const { return m_handler; }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // The button's action: runs the handler once.
    void fire();

protected:
    // Replaces the closure action with another one; the stored handler then
    // no longer runs on a click.
    void replaceAction(std::function<void()> action);

private:
    Handler m_handler;
    QMetaObject::Connection m_action;
};

} // namespace davu
