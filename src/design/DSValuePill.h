#pragma once

#include "design/DSLabel.h"
#include "design/ViewLayer.h"

namespace davu {

// A small pill showing a bold number-like value in the accent colour; hidden
// while its text is empty. One made without a parent is never a window: it
// shows with the widget it is placed in.
class DSValuePill : public DSLayerView {
public:
    explicit DSValuePill(const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_label->text(); }
    DSLabel* label() const { return m_label; }

private:
    DSLabel* m_label;
};

} // namespace davu
