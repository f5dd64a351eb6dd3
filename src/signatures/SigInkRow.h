#pragma once

#include "design/DSStackView.h"

#include <functional>
#include <vector>

namespace davu {

class SigCustomInkSwatch;
class SigInkDot;

// The ink choice of the signature sheet: an optional "Ink" caption, one dot
// per palette ink and the custom-colour swatch.
class SigInkRow : public DSStackView {
public:
    explicit SigInkRow(bool showsCaption, QWidget* parent = nullptr);

    std::function<void(const QString&)> onChange;
    std::function<void()> onCustomTap;
    const std::vector<SigInkDot*>& swatches() const { return m_swatches; }
    SigCustomInkSwatch* customSwatch() const { return m_custom; }

    // Marks the ink: a palette dot (case ignored), else the custom swatch
    // takes a valid colour in upper case; an invalid text selects nothing.
    void select(const QString& hex);

private:
    std::vector<SigInkDot*> m_swatches;
    SigCustomInkSwatch* m_custom;
};

} // namespace davu
