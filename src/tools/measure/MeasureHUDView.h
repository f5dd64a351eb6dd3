#pragma once

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace davu {

class DSLabel;
class VexaIconView;

// The translucent strip shown at the bottom of the page area while measuring:
// a ruler icon, one line of text, a button that removes the last point and a
// button that finishes (or cancels calibration). The editor decides what it
// shows; the view lays it out and forwards the two presses.
class MeasureHUDView : public QWidget {
public:
    explicit MeasureHUDView(QWidget* parent = nullptr);

    std::function<void()> onUndoVertex;
    std::function<void()> onFinish;

    VexaIconView* icon() const { return m_icon; }
    DSLabel* label() const { return m_label; }
    QToolButton* undoButton() const { return m_undoButton; }
    QPushButton* doneButton() const { return m_doneButton; }

    void undoTapped();
    void doneTapped();

    static constexpr int cornerRadius = 18;
    static constexpr int hudMinimumHeight = 36;
    static constexpr int hudMaximumWidth = 560;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VexaIconView* m_icon;
    DSLabel* m_label;
    QToolButton* m_undoButton;
    QPushButton* m_doneButton;
};

} // namespace davu
