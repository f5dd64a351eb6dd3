#pragma once

#include <QTextEdit>
#include <functional>

namespace davu {

// The text view of the inline editors. Ctrl+B and Ctrl+I ask for a trait
// toggle, Ctrl+Return for Done and Escape for Cancel; Return alone inserts a
// line break. Everything else is the plain rich-text view.
class InlineEditTextView : public QTextEdit {
public:
    enum class Trait { italic = 1, bold = 2 };

    explicit InlineEditTextView(QWidget* parent = nullptr);

    std::function<void(Trait trait)> onToggleTrait;
    std::function<void()> onDone;
    std::function<void()> onCancel;

    // Whether the view takes a key itself (and then does what it stands for).
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
};

} // namespace davu
