#pragma once

#include "design/DSStackView.h"

#include <functional>
#include <vector>

namespace davu {

class SigWidthTile;

// The "Stroke" caption and the thin, medium and bold tiles.
class SigWidthRow : public DSStackView {
public:
    explicit SigWidthRow(QWidget* parent = nullptr);

    std::function<void(int)> onChange;
    const std::vector<SigWidthTile*>& tiles() const { return m_tiles; }
    // Marks the tile of that weight and reports it.
    void select(int index);
    // Marks the tile without reporting.
    void mark(int index);

private:
    std::vector<SigWidthTile*> m_tiles;
};

} // namespace davu
