#pragma once
// The inspector's cards of glyph tiles: border style, hatch pattern, arrow
// ends, note icon, font, bold and italic, and the two text alignments. A
// click tells which tile; the tile shown as chosen follows the values shown.
#include "inspector/InspectorValues.h"

#include <QObject>
#include <vector>

class QWidget;

namespace davu {

class InspectorGlyphTile;

class InspectorTileRows : public QObject {
    Q_OBJECT
public:
    enum class Row { border, hatch, arrow, noteIcon, font, alignment, verticalAlignment };

    explicit InspectorTileRows(QObject* parent = nullptr);

    QWidget* makeBorderRow();
    QWidget* makeHatchRow();
    QWidget* makeArrowRow();
    QWidget* makeNoteIconGrid();
    QWidget* makeFontGrid();
    QWidget* makeTextStyleRow();
    QWidget* makeAlignmentRows();

    const std::vector<InspectorGlyphTile*>& borderTiles() const { return m_border; }
    const std::vector<InspectorGlyphTile*>& hatchTiles() const { return m_hatch; }
    const std::vector<InspectorGlyphTile*>& arrowTiles() const { return m_arrow; }
    const std::vector<InspectorGlyphTile*>& fontTiles() const { return m_font; }
    const std::vector<InspectorGlyphTile*>& alignTiles() const { return m_align; }
    const std::vector<InspectorGlyphTile*>& vAlignTiles() const { return m_vAlign; }
    const std::vector<InspectorGlyphTile*>& noteTiles() const { return m_note; }
    InspectorGlyphTile* boldTile() const { return m_bold; }
    InspectorGlyphTile* italicTile() const { return m_italic; }

    void showChoices(const InspectorResolved& r);

signals:
    void tilePicked(InspectorTileRows::Row row, int index);
    void boldToggled();
    void italicToggled();

private:
    std::vector<InspectorGlyphTile*> m_border, m_hatch, m_arrow, m_font, m_align, m_vAlign, m_note;
    InspectorGlyphTile* m_bold = nullptr;
    InspectorGlyphTile* m_italic = nullptr;
};

} // namespace davu
