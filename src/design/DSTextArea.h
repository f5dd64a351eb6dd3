#pragma once

#include "design/DSLabel.h"
#include "design/FocusRingOverlay.h"
#include "design/ViewLayer.h"

#include <QPlainTextEdit>
#include <functional>

namespace davu {

// The multi-line plain-text input: a bordered box with a vertically scrolling
// editor, a placeholder while empty and a focus ring while editing.
class DSTextArea : public DSLayerView {
public:
    DSTextArea(const QString& text, const QString& placeholder, qreal height, QWidget* parent = nullptr);

    std::function<void(const QString&)> onChange;

    QPlainTextEdit* textView() const { return m_textView; }
    DSLabel* placeholderLabel() const { return m_placeholder; }
    FocusRingOverlay* focusRing() const { return m_ring; }
    bool isEditing() const { return m_editing; }

    void setFocusedLook(bool editing);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textChanged();

    QPlainTextEdit* m_textView;
    DSLabel* m_placeholder;
    FocusRingOverlay* m_ring;
    bool m_editing = false;
};

} // namespace davu
