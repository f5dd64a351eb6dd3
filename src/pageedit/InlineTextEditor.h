#pragma once

#include "pageedit/TextEditCommit.h"
#include "pagetext/PageTextBlock.h"

#include <QWidget>
#include <functional>

class QTextEdit;

namespace davu {
class InlineEditStyleBar;
}

namespace davu {

// A block of page text opened in place: an opaque edit box over the block's
// lines, at the page's zoom, in the block's font and colour, under a style
// bar. Ctrl+Return or Done commits, Escape or Cancel cancels; either ends the editor, and a result is delivered
// at most once.
class InlineTextEditor : public QWidget {
    Q_OBJECT
public:
    InlineTextEditor(const PageTextBlock& block, double viewScale, QWidget* parent);

    const PageTextBlock& block() const { return m_block; }
    QTextEdit* textView() const { return m_text; }
    InlineEditStyleBar* styleBar() const { return m_bar; }
    // Places the box over the block; `viewRect` is the block in the parent's coordinates.
    void updateLayout(const QRectF& viewRect, double viewScale);

    // Trims the text and delivers it (nothing when the text is unchanged).
    void commit();
    void cancel();
    // Removes the block's text.
    void deleteText();
    bool isFinished() const { return m_finished; }

    std::function<void(const PageTextBlock&, const TextEditCommitResult&)> onCommit;
    std::function<void()> onEnd;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void finish();
    void applyStyle();

    PageTextBlock m_block;
    QTextEdit* m_text = nullptr;
    InlineEditStyleBar* m_bar = nullptr;
    double m_scale = 1;
    bool m_finished = false;
};

} // namespace davu
