#pragma once

#include <QColor>
#include <QObject>
#include <functional>
#include <optional>

class QColorDialog;

namespace davu {

// The application's one colour panel: a non-modal colour dialog without alpha that
// reports every change to the one client it serves now.
class SharedColorPanel {
public:
    // Makes client (alive while owner lives) the panel's only receiver, shows the colour
    // when given (without reporting it) and brings the panel to the front.
    static void serve(QObject* owner, std::function<void(const QColor&)> client, const std::optional<QColor>& shown);
    static QColorDialog* panel();
};

} // namespace davu
