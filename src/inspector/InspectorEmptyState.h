#pragma once
// What the inspector shows when its subject has no option to edit: an icon,
// a title and a hint, which for the image editing tool say how to start.
#include "design/DSStackView.h"

namespace davu {

class DSLabel;

class InspectorEmptyState : public DSStackView {
public:
    explicit InspectorEmptyState(QWidget* parent = nullptr);

    // The image editing tool's own title and hint, else the general ones.
    void showFor(bool editImage);
    DSLabel* titleLabel() const { return m_title; }
    DSLabel* hintLabel() const { return m_hint; }

private:
    DSLabel* m_title;
    DSLabel* m_hint;
};

} // namespace davu
