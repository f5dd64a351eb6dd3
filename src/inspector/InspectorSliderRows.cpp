/*
 * Owns the logic of the three slider cards: it builds their rows, turns slider movement into
 * signals and shows resolved values. Sliders, pills and the sample stroke are created in the
 * constructor, so the accessors and show methods work before a row is made; the make methods then
 * put sliders and sample into layouts. Nothing here edits an annotation: listeners act on the
 * moved, stepped and released signals. showValues sets the knobs, while showPills sets the texts
 * and the sample.
 */
#include "inspector/InspectorSliderRows.h"

#include "design/DSSectionCard.h"
#include "design/DSSliderCell.h"
#include "design/DSStackView.h"
#include "design/DSValuePill.h"
#include "design/RoundIconButton.h"
#include "design/Theme.h"
#include "inspector/InspectorRowLayout.h"
#include "inspector/StrokePreviewView.h"
#include "model/ModelHelpers.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QPointer>

namespace davu {

InspectorSliderRows::InspectorSliderRows(QObject* parent)
    : QObject(parent)
    , m_thickness(new DSSliderCell)
    , m_opacity(new DSSliderCell)
    , m_fontSize(new DSSliderCell)
    , m_thicknessPill(new DSValuePill(QStringLiteral("2 pt")))
    , m_opacityPill(new DSValuePill(QStringLiteral("100%")))
    , m_fontSizePill(new DSValuePill(QStringLiteral("16 pt")))
    , m_strokePreview(new StrokePreviewView)
{
}

// moved names the signal to emit, which lets one lambda body serve all three sliders. Call this
// once per slider: a second call would connect again and each move would be reported twice.
QWidget* InspectorSliderRows::prepare(DSSliderCell* slider, double minimum, double maximum,
                                      void (InspectorSliderRows::*moved)())
{
    slider->setRange(minimum, maximum);
    // Tracking reports values during the drag and not just at its end; sliderReleased, shared by
    // the three sliders, marks the end.
    slider->setTracking(true);
    connect(slider, &DSSliderCell::doubleValueChanged, this, [this, moved] { emit(this->*moved)(); });
    connect(slider, &QSlider::sliderReleased, this, &InspectorSliderRows::sliderReleased);
    return slider;
}

QWidget* InspectorSliderRows::makeThicknessRow()
{
    prepare(m_thickness, 0.5, 20, &InspectorSliderRows::thicknessMoved);
    m_strokePreview->setFixedHeight(22);
    auto* stack = inspectorStack(8);
    addFullWidthArrangedSubview(m_thickness, stack);
    addFullWidthArrangedSubview(m_strokePreview, stack);
    return stack;
}

QWidget* InspectorSliderRows::makeOpacityRow()
{
    // The range stops at 0.1, so the slider cannot make an annotation fully invisible.
    return prepare(m_opacity, 0.1, 1.0, &InspectorSliderRows::opacityMoved);
}

QWidget* InspectorSliderRows::makeFontSizeRow()
{
    // The buttons belong to the row and may outlive this object; the guarded pointer turns null
    // then, and a click does nothing.
    QPointer<InspectorSliderRows> self(this);
    prepare(m_fontSize, 8, 72, &InspectorSliderRows::fontSizeMoved);
    // The buttons only announce a step of -1 or +1. The slider moves when the new size comes back
    // through showValues.
    auto* minus = new RoundIconButton(QStringLiteral("minus"), Strings::editorZoomOutTip(),
                                      [self] { if (self) emit self->fontSizeStepped(-1); }, 24);
    auto* plus = new RoundIconButton(QStringLiteral("plus"), Strings::editorZoomInTip(),
                                     [self] { if (self) emit self->fontSizeStepped(+1); }, 24);
    // The zoom texts stay as accessibility labels only.
    minus->setToolTip(QString());
    plus->setToolTip(QString());
    auto* row = new QWidget;
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(8);
    lay->addWidget(minus, 0, Qt::AlignVCenter);
    lay->addWidget(m_fontSize, 1, Qt::AlignVCenter);
    lay->addWidget(plus, 0, Qt::AlignVCenter);
    return row;
}

// Cards without a slider get null, so callers must test the result.
DSValuePill* InspectorSliderRows::pill(ToolOptionSection section) const
{
    switch (section) {
    case ToolOptionSection::thickness: return m_thicknessPill;
    case ToolOptionSection::opacity: return m_opacityPill;
    case ToolOptionSection::fontSize: return m_fontSizePill;
    default: return nullptr;
    }
}

void InspectorSliderRows::showValues(const InspectorResolved& r)
{
    m_thickness->setDoubleValue(r.thickness);
    m_opacity->setDoubleValue(r.opacity);
    m_fontSize->setDoubleValue(r.fontSize);
}

void InspectorSliderRows::showPills(const InspectorResolved& r, bool dashShown)
{
    const std::pair<DSValuePill*, QString> pills[] = {{m_thicknessPill, formatPoints(r.thickness)},
                                                      {m_opacityPill, opacityPillText(r.opacity)},
                                                      {m_fontSizePill, formatPoints(r.fontSize)}};
    for (const auto& [pill, text] : pills) {
        pill->setText(text);
        // A value without a text hides its pill instead of leaving an empty capsule.
        pill->setHidden(text.isEmpty());
    }
    // A missing colour, or one that cannot be read as hex, draws the sample in the primary text
    // colour.
    const std::optional<QColor> colour = r.color ? colorFromHex(*r.color) : std::nullopt;
    m_strokePreview->color = colour ? *colour : resolvedCGColor(m_strokePreview, DSPalette::textPrimary());
    m_strokePreview->lineWidth = r.thickness;
    m_strokePreview->dash = dashShown ? r.border : BorderStyle::solid;
    m_strokePreview->opacity = r.opacity;
    // The sample's fields are set directly, so the repaint has to be asked for here.
    m_strokePreview->update();
}

void InspectorSliderRows::setEnabled(bool enabled)
{
    for (DSSliderCell* slider : {m_thickness, m_opacity, m_fontSize})
        slider->setEnabled(enabled);
}

// A knob counts from press to release, also while it is held still.
bool InspectorSliderRows::isDragging() const
{
    return m_thickness->isSliderDown() || m_opacity->isSliderDown() || m_fontSize->isSliderDown();
}

} // namespace davu
