#pragma once
// The inspector's colour cards: a row of palette swatches and a custom
// colour button for the text colour (kind 0), the stroke colour (1) and the
// fill (2, led by a "no colour" swatch).
#include "inspector/InspectorValues.h"

#include <QObject>
#include <array>
#include <optional>
#include <vector>

class QWidget;

namespace davu {

class DSStackView;
class SwatchButton;
class SwatchCustomButton;

class InspectorColorRows : public QObject {
    Q_OBJECT
public:
    explicit InspectorColorRows(QObject* parent = nullptr);

    QWidget* makeRow(int kind);
    const std::vector<SwatchButton*>& swatches(int kind) const;
    SwatchCustomButton* customButton(int kind) const;
    // The gap between the rows of every colour card.
    void setRowSpacing(int spacing);
    std::vector<QWidget*> grids() const;
    // Marks each row's swatch of the shown colour; a colour outside the
    // palette shows on the custom button.
    void showColors(const InspectorResolved& r);

signals:
    // None: the fill's "no colour" swatch.
    void swatchPicked(int kind, const std::optional<QString>& color);
    void customColorRequested(int kind);

private:
    std::array<std::vector<SwatchButton*>, 3> m_swatches;
    std::array<SwatchCustomButton*, 3> m_custom{};
    std::array<DSStackView*, 3> m_grids{};
};

} // namespace davu
