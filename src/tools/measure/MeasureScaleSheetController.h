#pragma once

#include "design/DSInputField.h"
#include "design/DSSheetController.h"
#include "design/DSValuePill.h"
#include "model/MeasureScale.h"

#include <QPointer>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace davu {

class DSButton;
class DSMenuButton;
class DSSegmentedView;
class DSToggleRow;
class SelectablePillButton;

// The sheet in which the user sets a drawing scale: the document's scale, the
// scale of one measurement, or a scale derived from a dragged line of known
// real length. It never changes the document: it hands the scale to onFinish.
class MeasureScaleSheetController : public DSSheetController {
public:
    struct DocumentMode {
        MeasureScale scale;
        qint64 measureCount = 0;
    };
    struct AnnotationMode {
        MeasureScale scale;
    };
    struct CalibrationMode {
        double lengthInPoints = 0;
        MeasureScale base;
        qint64 measureCount = 0;
    };
    using Mode = std::variant<DocumentMode, AnnotationMode, CalibrationMode>;

    struct Preset {
        QString title;
        MeasureScale scale;
    };

    explicit MeasureScaleSheetController(Mode mode, QObject* parent = nullptr);
    ~MeasureScaleSheetController() override;

    const Mode& mode() const { return m_mode; }
    std::function<void(const MeasureScale&, bool applyToAll)> onFinish;
    std::function<void()> onRequestCalibration;

    MeasureUnit pageUnit() const { return m_pageUnit; }
    MeasureUnit realUnit() const { return m_realUnit; }
    qint64 precision() const { return m_precision; }
    qint64 measureCount() const { return m_measureCount; }

    // The fixed preset list; each preset carries the sheet's current precision.
    std::vector<Preset> presets() const;
    static const std::vector<MeasureUnit>& pageUnitChoices();
    static const std::vector<MeasureUnit>& realUnitChoices();

    DSInputField* pageField() const { return m_pageField; }
    DSInputField* realField() const { return m_realField; }
    DSMenuButton* pageUnitMenu() const { return m_pageUnitMenu; }
    DSMenuButton* realUnitMenu() const { return m_realUnitMenu; }
    DSValuePill* resultPill() const { return m_resultPill; }
    DSLabel* errorLabel() const { return m_errorLabel; }
    const std::vector<SelectablePillButton*>& presetChips() const { return m_presetChips; }
    DSSegmentedView* precisionTabs() const { return m_precisionTabs; }
    DSToggleRow* applyRow() const { return m_applyRow; }
    DSButton* confirmButton() const { return m_confirmButton; }
    DSButton* cancelButton() const { return m_cancelButton; }
    DSButton* calibrateButton() const { return m_calibrateButton; }

    // The scale the fields describe, or none when they do not make one.
    std::optional<MeasureScale> currentScale() const;
    void refreshResult();
    void applyPreset(int index);
    void confirm();
    void startCalibration();

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;
    void didPresent() override;

private:
    bool isCalibration() const { return std::holds_alternative<CalibrationMode>(m_mode); }
    bool isDocument() const { return std::holds_alternative<DocumentMode>(m_mode); }
    void fillFields(double pageValue, double realValue);
    void syncPresetChips();
    void buildScaleCard(DSStackView* body);
    void buildPresets(DSStackView* body);
    void buildCalibrateCard(DSStackView* body);
    void buildCalibrationBody(DSStackView* body);
    void buildPrecisionRow(DSStackView* body);
    void ensureMenus();

    Mode m_mode;
    MeasureUnit m_pageUnit;
    MeasureUnit m_realUnit;
    qint64 m_precision;
    qint64 m_measureCount;
    // Made with the sheet; owned by its view once the body is built.
    QPointer<DSInputField> m_pageField;
    QPointer<DSInputField> m_realField;
    DSMenuButton* m_pageUnitMenu = nullptr;
    DSMenuButton* m_realUnitMenu = nullptr;
    QPointer<DSValuePill> m_resultPill;
    QPointer<DSLabel> m_errorLabel;
    std::vector<SelectablePillButton*> m_presetChips;
    DSSegmentedView* m_precisionTabs = nullptr;
    DSToggleRow* m_applyRow = nullptr;
    DSButton* m_confirmButton = nullptr;
    DSButton* m_cancelButton = nullptr;
    DSButton* m_calibrateButton = nullptr;
};

} // namespace davu
