#pragma once
// The inspector's slider cards: thickness (with a sample stroke), opacity
// and font size (with steps of one point), each with the value pill its
// card shows in its caption.
#include "inspector/InspectorValues.h"
#include "model/EditorTool.h"

#include <QObject>

class QWidget;

namespace davu {

class DSSliderCell;
class DSValuePill;
class StrokePreviewView;

class InspectorSliderRows : public QObject {
    Q_OBJECT
public:
    explicit InspectorSliderRows(QObject* parent = nullptr);

    QWidget* makeThicknessRow();
    QWidget* makeOpacityRow();
    QWidget* makeFontSizeRow();
    // The caption's value pill of a card; none for other cards.
    DSValuePill* pill(ToolOptionSection section) const;

    DSSliderCell* thicknessSlider() const { return m_thickness; }
    DSSliderCell* opacitySlider() const { return m_opacity; }
    DSSliderCell* fontSizeSlider() const { return m_fontSize; }
    DSValuePill* thicknessPill() const { return m_thicknessPill; }
    DSValuePill* opacityPill() const { return m_opacityPill; }
    DSValuePill* fontSizePill() const { return m_fontSizePill; }
    StrokePreviewView* strokePreview() const { return m_strokePreview; }

    void showValues(const InspectorResolved& r);
    // The pills' texts and the sample stroke; the sample is dashed only
    // while the border card shows.
    void showPills(const InspectorResolved& r, bool dashShown);
    void setEnabled(bool enabled);
    // A knob is being dragged.
    bool isDragging() const;

signals:
    void thicknessMoved();
    void opacityMoved();
    void fontSizeMoved();
    void fontSizeStepped(int step);
    void sliderReleased();

private:
    QWidget* prepare(DSSliderCell* slider, double minimum, double maximum, void (InspectorSliderRows::*moved)());

    DSSliderCell* m_thickness;
    DSSliderCell* m_opacity;
    DSSliderCell* m_fontSize;
    DSValuePill* m_thicknessPill;
    DSValuePill* m_opacityPill;
    DSValuePill* m_fontSizePill;
    StrokePreviewView* m_strokePreview;
};

} // namespace davu
