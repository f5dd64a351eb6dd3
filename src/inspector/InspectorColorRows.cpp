/*
 * Builds up to three rows of colour swatches, with a custom colour button closing each, and
 * reports clicks as signals. makeRow() creates the row for a kind and stores its parts in parallel
 * arrays indexed by row(). The click handlers emit signals without marking a swatch; showColors()
 * does the marking from the resolved colours.
 */
#include "inspector/InspectorColorRows.h"

#include "design/DSStackView.h"
#include "inspector/InspectorRowLayout.h"
#include "inspector/SwatchButton.h"
#include "inspector/SwatchCustomButton.h"

#include <QPointer>

namespace davu {

namespace {

size_t row(int kind)
{
    // Kinds other than 0 and 1 share the last slot, which keeps the index within the arrays.
    return kind == 0 ? 0 : kind == 1 ? 1 : 2;
}

void markSwatches(const std::vector<SwatchButton*>& swatches, SwatchCustomButton* custom,
                  const std::optional<QString>& hex)
{
    std::vector<std::optional<QString>> hexes;
    hexes.reserve(swatches.size());
    for (const SwatchButton* s : swatches)
        hexes.push_back(s->hex());
    const auto match = matchingSwatchIndex(hexes, hex);
    for (size_t i = 0; i < swatches.size(); ++i)
        swatches[i]->setSelected(match && *match == i);
    // A colour found among the swatches clears the custom button; one that is not found is passed
    // to it instead.
    custom->setCustomHex(match ? std::nullopt : hex);
}

} // namespace

InspectorColorRows::InspectorColorRows(QObject* parent)
    : QObject(parent)
{
    // The custom buttons exist before any row does, so showColors() has a button to write to even
    // before makeRow() has run.
    for (SwatchCustomButton*& custom : m_custom)
        custom = new SwatchCustomButton;
}

QWidget* InspectorColorRows::makeRow(int kind)
{
    QPointer<InspectorColorRows> self(this);
    std::vector<SwatchButton*> list;
    // The fill row starts with a swatch that has no colour and reports std::nullopt. It moves the
    // palette colours one place along in that row.
    if (kind == 2)
        list.push_back(new SwatchButton(std::nullopt, [self](const std::optional<QString>&) {
            if (self)
                emit self->swatchPicked(2, std::nullopt);
        }));
    for (const QString& hex : inspectorPalette())
        list.push_back(new SwatchButton(hex, [self, kind](const std::optional<QString>& c) {
            if (self)
                emit self->swatchPicked(kind, c);
        }));
    m_swatches[row(kind)] = list;
    SwatchCustomButton* custom = customButton(kind);
    custom->onClick = [self, kind] {
        if (self)
            emit self->customColorRequested(kind);
    };
    std::vector<QWidget*> items = asWidgets(list);
    items.push_back(custom);
    DSStackView* grid = inspectorGrid(items, 5, 24, RowDistribution::equalSpacing, 4, 10);
    m_grids[row(kind)] = grid;
    return grid;
}

std::vector<QWidget*> InspectorColorRows::grids() const
{
    std::vector<QWidget*> out;
    for (DSStackView* grid : m_grids)
        if (grid)
            out.push_back(grid);
    return out;
}

void InspectorColorRows::setRowSpacing(int spacing)
{
    for (DSStackView* grid : m_grids)
        if (grid)
            grid->setSpacing(spacing);
}

const std::vector<SwatchButton*>& InspectorColorRows::swatches(int kind) const
{
    return m_swatches[row(kind)];
}

SwatchCustomButton* InspectorColorRows::customButton(int kind) const
{
    return m_custom[row(kind)];
}

void InspectorColorRows::showColors(const InspectorResolved& r)
{
    markSwatches(m_swatches[0], m_custom[0], r.textColor);
    markSwatches(m_swatches[1], m_custom[1], r.color);
    markSwatches(m_swatches[2], m_custom[2], r.fill);
}

} // namespace davu
