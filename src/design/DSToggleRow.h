#pragma once

#include "design/DSLabel.h"
#include "design/DSToggle.h"

#include <optional>

namespace davu {

// A title, an optional wrapping subtitle and a switch in one row; a click on
// the text flips the switch too.
class DSToggleRow : public QWidget {
public:
    DSToggleRow(const QString& title, const std::optional<QString>& subtitle, bool isOn, bool switchLeading,
                std::function<void(bool)> onChange, QWidget* parent = nullptr);

    DSToggle* toggle() const { return m_toggle; }
    DSLabel* titleLabel() const { return m_title; }
    DSLabel* subtitleLabel() const { return m_subtitle; }
    QWidget* textColumn() const { return m_column; }
    QWidget* spacer() const { return m_spacer; }
    // The row's click action on its text.
    void tapped();

private:
    DSToggle* m_toggle;
    DSLabel* m_title;
    DSLabel* m_subtitle = nullptr;
    QWidget* m_column;
    QWidget* m_spacer = nullptr;
};

} // namespace davu
