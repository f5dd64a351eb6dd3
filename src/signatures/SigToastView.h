#pragma once

#include "design/ViewLayer.h"

#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

namespace davu {

class ClosureButton;
class DSLabel;

// A short message at the bottom of a view, optionally with one action. It
// ends exactly once: by its action (the expiry closure does not run), or by
// its timer, a replacing toast or the end of its sheet (the expiry runs).
class SigToastView : public DSLayerView {
    Q_OBJECT

public:
    static SigToastView* show(QWidget* host, const QString& message, const std::optional<QString>& actionTitle,
                              std::function<void()> action, std::function<void()> onExpire, qreal bottomInset,
                              double durationSeconds);

    void dismiss(bool runExpiry);

    DSLabel* label() const { return m_label; }
    ClosureButton* actionButton() const { return m_button; }
    bool isPending() const { return m_timer.isActive(); }

private:
    SigToastView(QWidget* host, std::function<void()> onExpire);
    void place();
    bool eventFilter(QObject* watched, QEvent* event) override;

    std::function<void()> m_onExpire;
    QTimer m_timer;
    DSLabel* m_label = nullptr;
    ClosureButton* m_button = nullptr;
    qreal m_bottomInset = 0;
};

} // namespace davu
