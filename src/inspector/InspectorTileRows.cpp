/*
 * Builds rows and grids of glyph tiles whose clicks come out as signals, and marks the tiles that
 * match a set of resolved values. The make methods keep plain pointers to their tiles and return
 * the laid-out widget to the caller. A click here only emits; the marked tile changes when
 * showChoices runs. Where a signal carries an index, it is the tile's position, and showChoices
 * must compute the same number for that choice. makeTextStyleRow has to run before showChoices,
 * which dereferences the bold and italic tiles.
 */
#include "inspector/InspectorTileRows.h"

#include "design/DSSectionCard.h"
#include "design/DSStackView.h"
#include "inspector/InspectorGlyphTile.h"
#include "inspector/InspectorGlyphs.h"
#include "inspector/InspectorRowLayout.h"
#include "model/StyleEnums.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QPointer>
#include <algorithm>

namespace davu {

InspectorTileRows::InspectorTileRows(QObject* parent)
    : QObject(parent)
{
}

namespace {

// One tile per choice, drawn by `draw` with its tip; a click reports the
// choice's index in `row`.
template <typename E, size_t N>
std::vector<InspectorGlyphTile*> glyphTiles(InspectorTileRows* rows, InspectorTileRows::Row row,
                                            const std::pair<E, const QString& (*)()> (&choices)[N],
                                            void (*draw)(QPainter&, E, const QRectF&, const QColor&), int height)
{
    // The tiles live in widgets handed to the caller, so a click may come after this object is
    // gone. The QPointer is null by then and the click does nothing.
    QPointer<InspectorTileRows> self(rows);
    std::vector<InspectorGlyphTile*> tiles;
    int index = 0;
    for (const auto& [choice, tip] : choices) {
        // A copy for the draw lambda to hold, since the choices array is a local of the calling
        // method and is gone by the time a tile paints.
        const E value = choice;
        tiles.push_back(new InspectorGlyphTile(
            [value, draw](QPainter& p, const QRectF& r, const QColor& c) { draw(p, value, r, c); }, tip(), height,
            [self, row, index] { if (self) emit self->tilePicked(row, index); }));
        ++index;
    }
    return tiles;
}

} // namespace

QWidget* InspectorTileRows::makeBorderRow()
{
    // A style's position here must equal its enum number, because showChoices marks tile
    // int(r.border). The hatch and arrow rows depend on the same match.
    const std::pair<BorderStyle, const QString& (*)()> styles[] = {
        {BorderStyle::solid, &Strings::borderSolid},     {BorderStyle::dashed, &Strings::borderDashed},
        {BorderStyle::dotted, &Strings::borderDotted},   {BorderStyle::dashDot, &Strings::borderDashDot},
        {BorderStyle::dashDotDot, &Strings::borderDashDotDot}};
    m_border = glyphTiles(this, Row::border, styles, &drawBorderGlyph, 30);
    return inspectorTileRow(asWidgets(m_border), RowDistribution::fillEqually, 6);
}

QWidget* InspectorTileRows::makeHatchRow()
{
    const std::pair<HatchPattern, const QString& (*)()> patterns[] = {
        {HatchPattern::none, &Strings::hatchNone},           {HatchPattern::horizontal, &Strings::hatchHorizontal},
        {HatchPattern::vertical, &Strings::hatchVertical},   {HatchPattern::diagonal, &Strings::hatchDiagonal},
        {HatchPattern::crosshatch, &Strings::hatchCrosshatch}, {HatchPattern::dots, &Strings::hatchDots}};
    m_hatch = glyphTiles(this, Row::hatch, patterns, &drawHatchGlyph, 28);
    return inspectorTileRow(asWidgets(m_hatch), RowDistribution::fillEqually, 5);
}

QWidget* InspectorTileRows::makeArrowRow()
{
    const std::pair<ArrowEndStyle, const QString& (*)()> ends[] = {{ArrowEndStyle::none, &Strings::arrowNone},
                                                                   {ArrowEndStyle::singleEnd, &Strings::arrowSingle},
                                                                   {ArrowEndStyle::doubleEnd, &Strings::arrowDouble}};
    m_arrow = glyphTiles(this, Row::arrow, ends, &drawArrowGlyph, 30);
    return inspectorTileRow(asWidgets(m_arrow), RowDistribution::fillEqually, 6);
}

QWidget* InspectorTileRows::makeNoteIconGrid()
{
    QPointer<InspectorTileRows> self(this);
    // The tiles are appended below, so a second call must first drop the old pointers, or the
    // indexes would run on past the new grid.
    m_note.clear();
    for (int i = 0; i < 16; ++i) {
        // One number serves as the enum value, the index into the names table and the index
        // reported: tile 3 is NoteIconType(3), uses names[3] and emits 3.
        const auto icon = NoteIconType(i);
        m_note.push_back(new InspectorGlyphTile(
            QStringLiteral("note-") + QString::fromLatin1(EnumNames<NoteIconType>::names[i]), displayName(icon), 27,
            [self, i] { if (self) emit self->tilePicked(Row::noteIcon, i); }));
    }
    return inspectorGrid(asWidgets(m_note), 6, 27, RowDistribution::equalSpacing, 4, 6);
}

QWidget* InspectorTileRows::makeFontGrid()
{
    QPointer<InspectorTileRows> self(this);
    m_font.clear();
    int index = 0;
    // showChoices searches this same list, so a tile's index and its mark stay in step when the
    // list changes.
    for (const QString& name : inspectorFonts()) {
        m_font.push_back(new InspectorGlyphTile(
            [name](QPainter& p, const QRectF& r, const QColor& c) { drawFontSample(p, name, r, c); }, name, 28,
            [self, index] { if (self) emit self->tilePicked(Row::font, index); }));
        ++index;
    }
    return inspectorGrid(asWidgets(m_font), 2, std::nullopt, RowDistribution::fillEqually, 6, 6);
}

QWidget* InspectorTileRows::makeTextStyleRow()
{
    QPointer<InspectorTileRows> self(this);
    m_bold = new InspectorGlyphTile([](QPainter& p, const QRectF& r, const QColor& c) { drawBoldGlyph(p, r, c); },
                                    Strings::inspectorBold(), 30, [self] { if (self) emit self->boldToggled(); });
    m_italic = new InspectorGlyphTile(
        [](QPainter& p, const QRectF& r, const QColor& c) { drawItalicGlyph(p, r, c); }, Strings::inspectorItalic(),
        30, [self] { if (self) emit self->italicToggled(); });
    m_bold->setFixedWidth(52);
    m_italic->setFixedWidth(52);
    auto* row = new QWidget;
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(6);
    lay->addWidget(m_bold, 0, Qt::AlignVCenter);
    lay->addWidget(m_italic, 0, Qt::AlignVCenter);
    // Takes up the leftover width, so the two fixed-width tiles stay side by side at the start of
    // the row.
    lay->addStretch(1);
    return row;
}

QWidget* InspectorTileRows::makeAlignmentRows()
{
    QPointer<InspectorTileRows> self(this);
    const QString& (*hTips[])() = {&Strings::alignLeft, &Strings::alignCenter, &Strings::alignRight};
    const QString& (*vTips[])() = {&Strings::alignTop, &Strings::alignMiddle, &Strings::alignBottom};
    m_align.clear();
    m_vAlign.clear();
    // One pass fills both rows: i = 2 makes the right tile of the first and the bottom tile of the
    // second, and both report 2, told apart by their Row value.
    for (int i = 0; i < 3; ++i) {
        m_align.push_back(new InspectorGlyphTile(
            [i](QPainter& p, const QRectF& r, const QColor& c) { drawAlignmentGlyph(p, i, r, c); }, hTips[i](), 30,
            [self, i] { if (self) emit self->tilePicked(Row::alignment, i); }));
        const auto position = TextVerticalAlignment(i);
        m_vAlign.push_back(new InspectorGlyphTile(
            [position](QPainter& p, const QRectF& r, const QColor& c) {
                drawVerticalAlignmentGlyph(p, position, r, c);
            },
            vTips[i](), 30, [self, i] { if (self) emit self->tilePicked(Row::verticalAlignment, i); }));
    }
    auto* stack = inspectorStack(6);
    addFullWidthArrangedSubview(inspectorTileRow(asWidgets(m_align), RowDistribution::fillEqually, 6), stack);
    addFullWidthArrangedSubview(inspectorTileRow(asWidgets(m_vAlign), RowDistribution::fillEqually, 6), stack);
    return stack;
}

void InspectorTileRows::showChoices(const InspectorResolved& r)
{
    // Marks at most one tile. An index outside the row, such as -1, clears them all, and a row
    // that was never built is an empty loop.
    auto mark = [](const std::vector<InspectorGlyphTile*>& tiles, int selected) {
        for (size_t i = 0; i < tiles.size(); ++i) {
            // Set on every tile, not just the chosen one, so that the earlier choice loses its
            // mark.
            tiles[i]->setSelectedTile(int(i) == selected);
            tiles[i]->refreshLook();
        }
    };
    mark(m_border, int(r.border));
    mark(m_hatch, int(r.hatch));
    mark(m_arrow, int(r.arrow));
    const auto& fonts = inspectorFonts();
    const auto font = std::find(fonts.begin(), fonts.end(), r.fontName);
    // The subject may use a font that has no tile; -1 then leaves the whole grid unmarked. The
    // comparison is exact: "Arial" is fourth in the list and marks tile 3, "arial" marks none.
    mark(m_font, font == fonts.end() ? -1 : int(font - fonts.begin()));
    mark(m_note, int(r.noteIcon));
    // Mapped by function instead of a cast, so the mark relies on the order of the tiles and not
    // on the numbers of the stored alignment codes.
    mark(m_align, alignmentTileIndex(r.alignment));
    mark(m_vAlign, int(r.vAlign));
    m_bold->setSelectedTile(r.weight == FontWeight::bold);
    m_bold->refreshLook();
    m_italic->setSelectedTile(r.italic);
    m_italic->refreshLook();
}

} // namespace davu
