// The panel's cards: which controls each option section shows, and what a
// click or a drag on them edits.
#include "inspector/SwatchInspectorView.h"

#include "design/DSButton.h"
#include "inspector/InspectorColorRows.h"
#include "inspector/InspectorSliderRows.h"
#include "inspector/InspectorStyleEdits.h"
#include "inspector/InspectorTileRows.h"
#include "strings/Strings.h"

namespace davu {

// Builds the controls inside one section's card, or returns null for a section that has none. The
// two buttons made here get no parent, so whoever places the result takes it over. Call it once
// per section: a second call for measureScale would repoint m_measureScaleButton, and reload would
// then update only the newer button.
QWidget* SwatchInspectorView::makeContent(ToolOptionSection section)
{
    // The buttons' click closures hold the panel through this guarded pointer, so a click that
    // arrives after the panel is gone does nothing.
    QPointer<SwatchInspectorView> self(this);
    switch (section) {
    case ToolOptionSection::textColor: return m_colors->makeRow(0);
    case ToolOptionSection::color: return m_colors->makeRow(1);
    case ToolOptionSection::fillColor: return m_colors->makeRow(2);
    case ToolOptionSection::borderStyle: return m_tiles->makeBorderRow();
    case ToolOptionSection::hatchPattern: return m_tiles->makeHatchRow();
    case ToolOptionSection::arrowEnd: return m_tiles->makeArrowRow();
    case ToolOptionSection::thickness: return m_sliders->makeThicknessRow();
    case ToolOptionSection::noteIcon: return m_tiles->makeNoteIconGrid();
    case ToolOptionSection::fontName: return m_tiles->makeFontGrid();
    case ToolOptionSection::fontSize: return m_sliders->makeFontSizeRow();
    case ToolOptionSection::fontWeight: return m_tiles->makeTextStyleRow();
    case ToolOptionSection::textAlignment: return m_tiles->makeAlignmentRows();
    case ToolOptionSection::measureScale:
        // The title here is only a first filling. Each reload with a store replaces it with the
        // scale of the selected measurement or of the document, which is why the button is kept in
        // a member.
        m_measureScaleButton = new DSButton(QStringLiteral("1:100"), QStringLiteral("measure-scale"),
                                            DSButton::Style::outline, false,
                                            [self] { if (self) self->requestMeasureScale(); }, 32);
        // A calibrated scale reads longer than the panel is wide.
        m_measureScaleButton->setTitleWraps(true);
        return m_measureScaleButton;
    case ToolOptionSection::chartEdit:
        return new DSButton(Strings::chartEditTitle() + QStringLiteral("…"), QStringLiteral("chart"),
                            DSButton::Style::outline, false, [self] { if (self) self->requestChartEdit(); }, 32);
    case ToolOptionSection::opacity: return m_sliders->makeOpacityRow();
    // These two sections are listed without controls, so they fall through to the null result.
    case ToolOptionSection::audioPlay:
    case ToolOptionSection::fileOpen: break;
    }
    return nullptr;
}

// Swatches, bold and italic go straight to m_edits, while sliders pass through this panel first,
// because their moves must be ignored during a reload and grouped into one undo step. Needs the
// row objects and m_edits to exist, and must run once: a second run would double each connection,
// and one click would then toggle bold on and off again.
void SwatchInspectorView::connectRows()
{
    connect(m_colors, &InspectorColorRows::swatchPicked, m_edits, &InspectorStyleEdits::swatchPicked);
    // The button is looked up when the request arrives, so the colour panel serves the one that
    // exists at that moment.
    connect(m_colors, &InspectorColorRows::customColorRequested, this,
            [this](int kind) { openColorPanel(m_colors->customButton(kind), kind); });
    connect(m_tiles, &InspectorTileRows::tilePicked, this,
            [this](InspectorTileRows::Row row, int index) { tilePicked(int(row), index); });
    connect(m_tiles, &InspectorTileRows::boldToggled, m_edits, &InspectorStyleEdits::toggleBold);
    connect(m_tiles, &InspectorTileRows::italicToggled, m_edits, &InspectorStyleEdits::toggleItalic);
    connect(m_sliders, &InspectorSliderRows::thicknessMoved, this, &SwatchInspectorView::thicknessChanged);
    connect(m_sliders, &InspectorSliderRows::opacityMoved, this, &SwatchInspectorView::opacityChanged);
    connect(m_sliders, &InspectorSliderRows::fontSizeMoved, this, &SwatchInspectorView::fontSizeChanged);
    connect(m_sliders, &InspectorSliderRows::fontSizeStepped, this, &SwatchInspectorView::stepFontSize);
    connect(m_sliders, &InspectorSliderRows::sliderReleased, this, &SwatchInspectorView::endSliderGesture);
    // The way back: once m_edits has written a value, these two refresh the controls and tell the
    // canvas to redraw.
    connect(m_edits, &InspectorStyleEdits::edited, this, &SwatchInspectorView::finishDiscreteEdit);
    connect(m_edits, &InspectorStyleEdits::valueEdited, this, &SwatchInspectorView::finishContinuousEdit);
}

// The row arrives as an int because the class header only forward-declares InspectorTileRows, so
// its nested Row cannot be named in the declaration. The index counts tiles within that row, and
// its meaning is left to the matching pick method.
void SwatchInspectorView::tilePicked(int row, int index)
{
    using Row = InspectorTileRows::Row;
    switch (Row(row)) {
    case Row::border: m_edits->pickBorderStyle(index); break;
    case Row::hatch: m_edits->pickHatchPattern(index); break;
    case Row::arrow: m_edits->pickArrowEnd(index); break;
    case Row::noteIcon: m_edits->pickNoteIcon(index); break;
    case Row::font: m_edits->pickFont(index); break;
    case Row::alignment: m_edits->pickTextAlignment(index); break;
    case Row::verticalAlignment: m_edits->pickVerticalAlignment(index); break;
    }
}

} // namespace davu
