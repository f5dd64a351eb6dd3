#pragma once

#include "design/DSLabel.h"
#include "design/VexaIconView.h"
#include "design/ViewLayer.h"

#include <optional>

namespace davu {

// The header chip naming the current tool or the selected annotation's kind.
class InspectorToolChip : public DSLayerView {
public:
    explicit InspectorToolChip(QWidget* parent = nullptr);

    // No name hides the chip and clears its label and tooltip.
    void configure(const std::optional<QString>& iconID, const std::optional<QString>& name);

    VexaIconView* icon() const { return m_icon; }
    DSLabel* label() const { return m_label; }
    const QString& name() const { return m_name; }

private:
    VexaIconView* m_icon;
    DSLabel* m_label;
    QString m_name;
};

} // namespace davu
