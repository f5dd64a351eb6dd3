#pragma once
// A small coloured label with a file type's badge ("PDF", "JPEG").
#include "design/ViewLayer.h"

#include <optional>

namespace davu {

class DSColor;
class DSLabel;

class FileTypeBadgeView : public DSLayerView {
public:
    explicit FileTypeBadgeView(QWidget* parent = nullptr);

    // No badge hides the view and empties its label.
    void configure(const std::optional<QString>& badge, const DSColor& tint);
    DSLabel* label() const { return m_label; }

private:
    DSLabel* m_label;
};

} // namespace davu
