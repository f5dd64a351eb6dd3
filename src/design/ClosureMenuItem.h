#pragma once

#include <QAction>
#include <functional>

namespace davu {

// A menu item that runs a closure; it is its own target, so it is always
// enabled. Its title is shown as written ("&" included).
class ClosureMenuItem : public QAction {
public:
    ClosureMenuItem(const QString& title, std::function<void()> handler, QObject* parent = nullptr);
    void fire();

private:
    std::function<void()> m_handler;
};

} // namespace davu
