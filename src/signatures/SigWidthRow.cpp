/*
 * Builds a caption and three stroke tiles, of which one at most is marked. A tile click goes
 * through select, which marks the tile and then reports its index, while mark changes the display
 * silently.
 */
#include "signatures/SigWidthRow.h"

#include "design/DSSectionCard.h"
#include "signatures/SigWidthTile.h"
#include "signatures/core/SignatureStrokeRecorder.h"
#include "strings/Strings.h"

#include <QPointer>

namespace davu {

SigWidthRow::SigWidthRow(QWidget* parent) : DSStackView(Orientation::horizontal, parent)
{
    setSpacing(4);
    setAlignment(Alignment::center);
    DSLabel* caption = makeCaptionLabel(Strings::signatureStroke());
    caption->setCompressible(false);
    addArrangedSubview(caption);
    auto* gap = new QWidget(); // 8 after the caption
    gap->setFixedSize(0, 1);
    addArrangedSubview(gap);
    // Labels and signaturePenWidths are paired by position, and that position is also the index
    // passed to onChange, so their orders must change together.
    const QString labels[] = {Strings::signatureWeightThin(), Strings::signatureWeightMedium(),
                              Strings::signatureWeightBold()};
    QPointer<SigWidthRow> weak(this);
    for (int i = 0; i < 3; ++i) {
        auto* tile = new SigWidthTile(labels[i], signaturePenWidths[size_t(i)]);
        tile->onClick = [weak, i] {
            if (weak)
                weak->select(i);
        };
        m_tiles.push_back(tile);
        addArrangedSubview(tile);
    }
}

void SigWidthRow::mark(int index)
{
    // An index that matches no tile, such as -1, clears every mark.
    for (size_t i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setSelected(int(i) == index);
}

void SigWidthRow::select(int index)
{
    // Marking first lets the handler see the new state. Choosing the marked tile again still
    // reports.
    mark(index);
    if (onChange)
        onChange(index);
}

} // namespace davu
