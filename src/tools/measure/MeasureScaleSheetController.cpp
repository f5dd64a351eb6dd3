/*
 * Runs one sheet in three modes (document scale, annotation scale, calibration) and turns what is
 * typed into a MeasureScale. The constructor takes units, precision and count from the mode and
 * creates the fields; buildBody and buildFooter then place them with the controls of that mode.
 * Menus, fields, chips and precision tabs all end in refreshResult, which reads the shared units,
 * precision and field texts through currentScale. confirm uses currentScale as well, so the
 * delivered scale agrees with the one displayed. Control callbacks hold the controller weakly, as
 * they may outlive it.
 */
#include "tools/measure/MeasureScaleSheetController.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSIconTile.h"
#include "design/DSInputField.h"
#include "design/DSMenuButton.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "design/DSSegmentedView.h"
#include "design/DSToggle.h"
#include "design/DSToggleRow.h"
#include "design/DSValuePill.h"
#include "design/SelectablePillButton.h"
#include "model/ModelHelpers.h"
#include "strings/Strings.h"

#include <QKeySequence>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace davu {

namespace {

// Returns a reference into mode, valid as long as mode lives. The lambda's explicit return type
// matters: without it the visit would yield a copy and the reference would dangle.
const MeasureScale& modeScale(const MeasureScaleSheetController::Mode& mode)
{
    return std::visit(
        [](const auto& m) -> const MeasureScale& {
            if constexpr (std::is_same_v<std::decay_t<decltype(m)>, MeasureScaleSheetController::CalibrationMode>)
                return m.base;
            else
                return m.scale;
        },
        mode);
}

// An annotation's own scale has no count; its 0 keeps the apply-to-all row off the sheet.
qint64 modeCount(const MeasureScaleSheetController::Mode& mode)
{
    if (const auto* d = std::get_if<MeasureScaleSheetController::DocumentMode>(&mode))
        return d->measureCount;
    if (const auto* c = std::get_if<MeasureScaleSheetController::CalibrationMode>(&mode))
        return c->measureCount;
    return 0;
}

// Relies on the order of the alternatives in Mode, as do the subtitle and the sheet's width;
// reordering them would pair a mode with the wrong title.
QString titleFor(const MeasureScaleSheetController::Mode& mode)
{
    switch (mode.index()) {
    case 0: return Strings::measureScaleTitle();
    case 1: return Strings::measureAnnotationScale();
    default: return Strings::measureCalibrateTitle();
    }
}

std::optional<QString> subtitleFor(const MeasureScaleSheetController::Mode& mode)
{
    if (mode.index() == 0)
        return Strings::measureDocScaleSubtitle();
    return std::nullopt;
}

// A unit missing from the list falls back to the first entry, so the result is a usable menu index
// for a non-empty list. The page list has no metre, for example.
int indexIn(const std::vector<MeasureUnit>& list, MeasureUnit unit)
{
    const auto it = std::find(list.begin(), list.end(), unit);
    return it == list.end() ? 0 : int(it - list.begin());
}

QStringList symbols(const std::vector<MeasureUnit>& list)
{
    QStringList out;
    for (MeasureUnit u : list)
        out << symbol(u);
    return out;
}

DSInputField* makeValueField()
{
    return new DSInputField({.alignment = Qt::AlignHCenter, .font = DSFont::monospacedDigit(14, QFont::DemiBold)});
}

DSLabel* makeText(const QString& text, qreal size, QFont::Weight weight, const DSColor& colour)
{
    auto* label = new DSLabel(text);
    label->setFont(DSFont::system(size, weight));
    label->setTextColor(colour);
    return label;
}

DSStackView* makeStack(DSStackView::Orientation o, int spacing, DSStackView::Alignment a)
{
    auto* stack = new DSStackView(o);
    stack->setSpacing(spacing);
    stack->setAlignment(a);
    return stack;
}

std::optional<double> parsedField(const DSInputField* field)
{
    // The fields belong to the sheet's body and can be gone before the controller, so a null field
    // simply yields no value.
    if (!field)
        return std::nullopt;
    return parseDecimal(field->text());
}

} // namespace

// The base class is initialised first and still reads the intact mode parameter before it is moved
// into m_mode. The later members read m_mode, so it must stay declared ahead of them in the class.
MeasureScaleSheetController::MeasureScaleSheetController(Mode mode, QObject* parent)
    : DSSheetController(titleFor(mode), subtitleFor(mode), QStringLiteral("measure-scale"),
                        mode.index() == 2 ? 400 : 500, true, parent),
      m_mode(std::move(mode)), m_pageUnit(modeScale(m_mode).pageUnit), m_realUnit(modeScale(m_mode).realUnit),
      m_precision(modeScale(m_mode).precision), m_measureCount(modeCount(m_mode)), m_pageField(makeValueField()),
      m_realField(makeValueField()), m_resultPill(new DSValuePill(QString())),
      m_errorLabel(makeText(Strings::measureInvalidScale(), 12, QFont::Medium,
                            DSColor::fixed(QColor::fromRgbF(0.898, 0.282, 0.302))))
{
    // The sheet's body owns the controls from the start, placed or not.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pageField, m_realField, m_resultPill, m_errorLabel})
        w->setParent(body());
    m_errorLabel->setLineBreak(DSLabel::LineBreak::truncateTail);
    // In calibration the fields start empty: the page length comes from the drag and the real
    // length has to be typed.
    if (!isCalibration()) {
        const MeasureScale& s = modeScale(m_mode);
        fillFields(s.pageValue, s.realValue);
    }
}

MeasureScaleSheetController::~MeasureScaleSheetController() = default;

// The order here is the order of the menu entries: the menu callback turns an index straight back
// into a unit of this list. The list is static, so the returned reference stays valid.
const std::vector<MeasureUnit>& MeasureScaleSheetController::pageUnitChoices()
{
    static const std::vector<MeasureUnit> list{MeasureUnit::mm, MeasureUnit::cm, MeasureUnit::inch, MeasureUnit::pt};
    return list;
}

const std::vector<MeasureUnit>& MeasureScaleSheetController::realUnitChoices()
{
    static const std::vector<MeasureUnit> list{MeasureUnit::mm,   MeasureUnit::cm, MeasureUnit::m,  MeasureUnit::km,
                                               MeasureUnit::inch, MeasureUnit::ft, MeasureUnit::yd, MeasureUnit::mi};
    return list;
}

// Titles give the ratio, values the pair written into the fields: 1:200 is stored as 1 cm = 2 m,
// and a quarter inch to the foot amounts to 1:48. The presets carry the precision chosen at the
// moment of the call.
std::vector<MeasureScaleSheetController::Preset> MeasureScaleSheetController::presets() const
{
    using U = MeasureUnit;
    auto make = [this](const char* title, double pv, U pu, double rv, U ru) {
        return Preset{QString::fromUtf8(title), MeasureScale{pv, pu, rv, ru, m_precision}};
    };
    return {
        make("1:1", 1, U::mm, 1, U::mm),          make("1:10", 1, U::cm, 10, U::cm),
        make("1:20", 1, U::cm, 20, U::cm),        make("1:50", 1, U::cm, 50, U::cm),
        make("1:100", 1, U::cm, 1, U::m),         make("1:200", 1, U::cm, 2, U::m),
        make("1:500", 1, U::cm, 5, U::m),         make("1:1000", 1, U::cm, 10, U::m),
        make("1/8\" = 1'", 0.125, U::inch, 1, U::ft), make("1/4\" = 1'", 0.25, U::inch, 1, U::ft),
        make("1\" = 10'", 1, U::inch, 10, U::ft),
    };
}

void MeasureScaleSheetController::fillFields(double pageValue, double realValue)
{
    m_pageField->setText(formatNumber(4, 0, pageValue));
    m_realField->setText(formatNumber(4, 0, realValue));
}

void MeasureScaleSheetController::ensureMenus()
{
    // The page unit menu doubles as the mark that the set-up has run, so a second call neither
    // creates new menus nor loses their selection.
    if (m_pageUnitMenu)
        return;
    QPointer<MeasureScaleSheetController> weak(this);
    m_pageUnitMenu = new DSMenuButton(symbols(pageUnitChoices()), indexIn(pageUnitChoices(), m_pageUnit),
                                      [weak](int i) {
                                          if (!weak || i < 0 || i >= int(pageUnitChoices().size()))
                                              return;
                                          weak->m_pageUnit = pageUnitChoices()[size_t(i)];
                                          weak->refreshResult();
                                      });
    m_realUnitMenu = new DSMenuButton(symbols(realUnitChoices()), indexIn(realUnitChoices(), m_realUnit),
                                      [weak](int i) {
                                          if (!weak || i < 0 || i >= int(realUnitChoices().size()))
                                              return;
                                          weak->m_realUnit = realUnitChoices()[size_t(i)];
                                          weak->refreshResult();
                                      });
    // The field callbacks are attached here and not in the constructor, so the initial filling of
    // the fields triggers no refresh while the sheet is still unbuilt.
    auto edited = [weak](const QString&) {
        if (weak)
            weak->refreshResult();
    };
    m_pageField->onChange = edited;
    m_realField->onChange = edited;
    m_errorLabel->setVisible(false);
}

void MeasureScaleSheetController::buildBody(DSStackView* body)
{
    // Must come first, as the scale card and the calibration body place these menus and set their
    // widths.
    ensureMenus();
    if (isCalibration()) {
        buildCalibrationBody(body);
    } else {
        buildScaleCard(body);
        buildPresets(body);
        if (isDocument())
            buildCalibrateCard(body);
        buildPrecisionRow(body);
    }
    // Changing one annotation's scale never offers to rescale the others, and with no measurements
    // there is nothing to apply it to.
    if (m_measureCount > 0 && !std::holds_alternative<AnnotationMode>(m_mode)) {
        m_applyRow = new DSToggleRow(Strings::format(Strings::measureApplyToCountFormat(), m_measureCount),
                                     Strings::measureApplySubtitle(), false, true, nullptr);
        addFullWidthArrangedSubview(m_applyRow, body);
    }
    // Comes last so that the pill and the preset chips, which exist by now, show the initial
    // values.
    refreshResult();
}

void MeasureScaleSheetController::buildScaleCard(DSStackView* body)
{
    auto* card = new DSSectionCard({.title = Strings::measureDrawingScale(), .accessory = m_resultPill, .inset = 14, .spacing = 10});
    auto* row = makeStack(DSStackView::Orientation::horizontal, 10, DSStackView::Alignment::leading);
    // Both halves of the equation use the same column of field, menu and caption, so the paper and
    // the real side keep equal widths.
    auto column = [](DSInputField* field, DSMenuButton* menu, const QString& caption) {
        auto* col = makeStack(DSStackView::Orientation::vertical, 5, DSStackView::Alignment::leading);
        auto* pair = makeStack(DSStackView::Orientation::horizontal, 6, DSStackView::Alignment::center);
        field->setFixedWidth(72);
        menu->setFixedWidth(76);
        pair->addArrangedSubview(field);
        pair->addArrangedSubview(menu);
        col->addArrangedSubview(pair);
        col->addArrangedSubview(makeText(caption, 11.5, QFont::Normal, DSPalette::textTertiary()));
        return col;
    };
    row->addArrangedSubview(column(m_pageField, m_pageUnitMenu, Strings::measureOnPaper()));
    auto* equals = makeText(QStringLiteral("="), 18, QFont::Medium, DSPalette::textSecondary());
    equals->setContentsMargins(0, 5, 0, 0);
    row->addArrangedSubview(equals);
    row->addArrangedSubview(column(m_realField, m_realUnitMenu, Strings::measureInReality()));
    card->stack()->addArrangedSubview(row);
    // The error label sits under the fields it refers to; refreshResult hides it and a failed
    // confirm shows it.
    card->stack()->addArrangedSubview(m_errorLabel);
    addFullWidthArrangedSubview(card, body);
}

void MeasureScaleSheetController::buildPresets(DSStackView* body)
{
    auto* section = makeStack(DSStackView::Orientation::vertical, 8, DSStackView::Alignment::leading);
    section->addArrangedSubview(makeCaptionLabel(Strings::measurePresets()));
    auto* rows = makeStack(DSStackView::Orientation::vertical, 6, DSStackView::Alignment::leading);
    DSStackView* row = nullptr;
    const auto list = presets();
    QPointer<MeasureScaleSheetController> weak(this);
    for (size_t i = 0; i < list.size(); ++i) {
        // Starts a new row at every sixth chip; the eleven presets give a row of six and a row of
        // five.
        if (i % 6 == 0) {
            row = makeStack(DSStackView::Orientation::horizontal, 6, DSStackView::Alignment::center);
            rows->addArrangedSubview(row);
        }
        // The chip remembers its index, not the preset. applyPreset looks it up in presets() again
        // and syncPresetChips pairs chips with presets by position, so chips must be created in
        // list order.
        auto* chip = new SelectablePillButton(list[i].title, std::nullopt, SelectablePillButton::Kind::chip,
                                              [weak, i] {
                                                  if (weak)
                                                      weak->applyPreset(int(i));
                                              });
        chip->setMinimumWidth(50);
        row->addArrangedSubview(chip);
        m_presetChips.push_back(chip);
    }
    section->addArrangedSubview(rows);
    addFullWidthArrangedSubview(section, body);
}

void MeasureScaleSheetController::buildCalibrateCard(DSStackView* body)
{
    auto* card = new DSSectionCard({.subtle = true, .bordered = false, .spacing = 10});
    auto* top = makeStack(DSStackView::Orientation::horizontal, 12, DSStackView::Alignment::leading);
    top->addArrangedSubview(new DSIconTile(QStringLiteral("measure-distance"), DSPalette::surface(), 34));
    auto* texts = makeStack(DSStackView::Orientation::vertical, 3, DSStackView::Alignment::leading);
    texts->addArrangedSubview(makeText(Strings::measureCalibrate(), 13, QFont::DemiBold, DSPalette::textPrimary()));
    auto* hint = makeText(Strings::measureCalibrateHint(), 12, QFont::Normal, DSPalette::textSecondary());
    hint->setLineBreak(DSLabel::LineBreak::wrap);
    // The hint wraps, so it needs a definite width; taking it from the sheet's width keeps it in
    // step if that changes.
    hint->setFixedWidth(int(sheetWidth() - 110));
    texts->addArrangedSubview(hint);
    top->addArrangedSubview(texts);
    card->stack()->addArrangedSubview(top);
    auto* actions = makeStack(DSStackView::Orientation::horizontal, 8, DSStackView::Alignment::center);
    QPointer<MeasureScaleSheetController> weak(this);
    m_calibrateButton = new DSButton(Strings::measureStartCalibration(), QStringLiteral("measure-scale"),
                                     DSButton::Style::outline, false,
                                     [weak] {
                                         if (weak)
                                             weak->startCalibration();
                                     },
                                     30);
    actions->addArrangedSubview(m_calibrateButton);
    actions->addArrangedSubview(makeSpacer());
    card->stack()->addArrangedSubview(actions);
    addFullWidthArrangedSubview(card, body);
}

void MeasureScaleSheetController::buildCalibrationBody(DSStackView* body)
{
    // std::get throws for another mode, so this may be called in calibration alone; buildBody
    // checks that.
    const auto& cal = std::get<CalibrationMode>(m_mode);
    auto* dragged = new DSSectionCard({.subtle = true, .bordered = false, .spacing = 10});
    auto* draggedRow = makeStack(DSStackView::Orientation::horizontal, 8, DSStackView::Alignment::center);
    draggedRow->addArrangedSubview(
        makeText(Strings::measureCalibrateDragged(), 12.5, QFont::Medium, DSPalette::textSecondary()));
    draggedRow->addArrangedSubview(makeSpacer());
    // Converts the drag from points to the page unit of the base scale: at 72 points to the inch,
    // 144 points read as 2 inches.
    const double inUnits = cal.lengthInPoints / pointsPerUnit(cal.base.pageUnit);
    const QString length = formatNumber(1, 0, inUnits) + u' ' + symbol(cal.base.pageUnit);
    draggedRow->addArrangedSubview(makeText(Strings::format(Strings::measureOnPaperFormat(), length), 13,
                                            QFont::Bold, DSPalette::textPrimary()));
    dragged->stack()->addArrangedSubview(draggedRow);
    addFullWidthArrangedSubview(dragged, body);

    auto* block = makeStack(DSStackView::Orientation::vertical, 8, DSStackView::Alignment::leading);
    block->addArrangedSubview(makeCaptionLabel(Strings::measureCalibrateLength()));
    auto* fieldRow = makeStack(DSStackView::Orientation::horizontal, 8, DSStackView::Alignment::center);
    // Just the real side is placed here. The page field and page unit menu stay out of the layout
    // because the drag supplies that half of the scale.
    m_realField->setFixedWidth(120);
    m_realField->editor()->setPlaceholderText(QStringLiteral("0"));
    m_realUnitMenu->setFixedWidth(84);
    fieldRow->addArrangedSubview(m_realField);
    fieldRow->addArrangedSubview(m_realUnitMenu);
    block->addArrangedSubview(fieldRow);
    block->addArrangedSubview(m_errorLabel);
    addFullWidthArrangedSubview(block, body);

    auto* derived = new DSSectionCard({.spacing = 10});
    auto* derivedRow = makeStack(DSStackView::Orientation::horizontal, 8, DSStackView::Alignment::center);
    derivedRow->addArrangedSubview(
        makeText(Strings::measureDerivedScale(), 12.5, QFont::Medium, DSPalette::textSecondary()));
    derivedRow->addArrangedSubview(makeSpacer());
    // The same pill that heads the scale card in the other modes shows the derived ratio here, so
    // refreshResult needs no second label.
    derivedRow->addArrangedSubview(m_resultPill);
    derived->stack()->addArrangedSubview(derivedRow);
    addFullWidthArrangedSubview(derived, body);

    buildPrecisionRow(body);
}

void MeasureScaleSheetController::buildPrecisionRow(DSStackView* body)
{
    auto* row = makeStack(DSStackView::Orientation::vertical, 8, DSStackView::Alignment::leading);
    row->addArrangedSubview(makeCaptionLabel(Strings::measurePrecision()));
    std::vector<DSSegmentedView::Item> items;
    // Each tab shows a sample of its precision, from 1 through 0.1 and 0.01 to 0.001. A tab's
    // index equals its number of decimals, which lets onSelect store the index as the precision.
    for (int digits = 0; digits <= 3; ++digits)
        items.push_back({formatNumber(digits, digits, std::pow(10.0, -digits)), std::nullopt, std::nullopt});
    m_precisionTabs = new DSSegmentedView(items, true, true);
    // A precision outside 0 to 3 lights the nearest tab, while m_precision keeps its value until a
    // tab is chosen. The callback is attached afterwards, so this first selection does not run it.
    m_precisionTabs->setSelectedIndex(int(std::clamp<qint64>(m_precision, 0, 3)));
    QPointer<MeasureScaleSheetController> weak(this);
    m_precisionTabs->onSelect = [weak](int i) {
        if (!weak)
            return;
        weak->m_precision = i;
        weak->refreshResult();
    };
    row->addArrangedSubview(m_precisionTabs);
    addFullWidthArrangedSubview(row, body);
}

void MeasureScaleSheetController::buildFooter(DSStackView*, DSStackView* footerRight)
{
    QPointer<MeasureScaleSheetController> weak(this);
    m_cancelButton = new DSButton(Strings::commonCancel(), std::nullopt, DSButton::Style::secondary, false,
                                  [weak] {
                                      if (weak)
                                          weak->finish(responseCancel);
                                  },
                                  32);
    m_confirmButton = new DSButton(isCalibration() ? Strings::measureApply() : Strings::commonDone(), std::nullopt,
                                   DSButton::Style::primary, false,
                                   [weak] {
                                       if (weak)
                                           weak->confirm();
                                   },
                                   32);
    // Makes this the button that Return presses, so a typed value can be confirmed from the
    // keyboard.
    m_confirmButton->setDefault(true);
    m_confirmButton->setAutoDefault(true);
    footerRight->addArrangedSubview(m_cancelButton);
    footerRight->addArrangedSubview(m_confirmButton);
}

void MeasureScaleSheetController::didPresent()
{
    DSSheetController::didPresent();
    // The real length is the one number calibration still needs, so typing can start at once.
    if (isCalibration() && m_realField)
        m_realField->focus();
}

// Reads the fields afresh and gives a scale just when it can be used: text that yields no number,
// a value of zero or less, or an unusable factor gives none. refreshResult and confirm both depend
// on this single check.
std::optional<MeasureScale> MeasureScaleSheetController::currentScale() const
{
    MeasureScale scale;
    if (const auto* cal = std::get_if<CalibrationMode>(&m_mode)) {
        const auto real = parsedField(m_realField);
        // Written as !(x > 0) so that a NaN length is refused along with zero and negative ones; x
        // <= 0 would let NaN through.
        if (!real || *real <= 0 || !(cal->lengthInPoints > 0))
            return std::nullopt;
        const double inUnits = cal->lengthInPoints / pointsPerUnit(cal->base.pageUnit);
        // Expressed per single page unit: a 2 inch drag that stands for 10 ft gives 1 inch = 5 ft.
        // The page unit comes from the base scale, the real unit from the menu.
        scale = MeasureScale{1, cal->base.pageUnit, *real / inUnits, m_realUnit, m_precision};
        if (!(scale.realValue > 0))
            return std::nullopt;
    } else {
        const auto page = parsedField(m_pageField);
        const auto real = parsedField(m_realField);
        if (!page || !real || *page <= 0 || *real <= 0)
            return std::nullopt;
        scale = MeasureScale{*page, m_pageUnit, *real, m_realUnit, m_precision};
    }
    const double factor = scale.factor();
    // Two positive numbers can still give an infinite or zero factor when they are extremely large
    // or small, and measuring with such a scale would yield no meaningful lengths.
    if (!std::isfinite(factor) || factor <= 0)
        return std::nullopt;
    return scale;
}

// Runs after a change to a field, unit, precision or preset. It first clears the error marks left
// by confirm, so they vanish as soon as the user corrects something, then updates chips and pill.
void MeasureScaleSheetController::refreshResult()
{
    // The pill may already have been destroyed with the sheet's body, in which case there is
    // nothing left to refresh.
    if (!m_resultPill)
        return;
    m_errorLabel->setVisible(false);
    for (DSInputField* field : {m_pageField.data(), m_realField.data()}) {
        if (!field)
            continue;
        field->setShowsError(false);
        field->refreshLook();
    }
    syncPresetChips();
    QString text;
    if (const auto scale = currentScale()) {
        const double factor = scale->factor();
        // Ratios below 10 are formatted with 3 and larger ones with 1, since a small change
        // matters more in 1:2.5 than in 1:500.
        const QString ratio = QStringLiteral("1:") + formatNumber(factor < 10 ? 3 : 1, 0, factor);
        text = isCalibration() ? ratio : scale->displayText() + QStringLiteral(" · ") + ratio;
    } else if (isCalibration()) {
        // Calibration shows a dash while no length is entered. The other modes leave the text
        // empty, which hides the pill below.
        text = QStringLiteral("—");
    }
    m_resultPill->setText(text);
    m_resultPill->setVisible(!text.isEmpty());
}

void MeasureScaleSheetController::syncPresetChips()
{
    const auto page = parsedField(m_pageField);
    const auto real = parsedField(m_realField);
    const auto list = presets();
    // Stops at the shorter list; in calibration there are no chips and the loop does nothing.
    for (size_t i = 0; i < m_presetChips.size() && i < list.size(); ++i) {
        const MeasureScale& s = list[i].scale;
        // A chip lights up for the same values in the same units, not for an equal ratio: 1 cm = 1
        // m selects 1:100, but 10 mm = 1 m selects none. The tolerance absorbs rounding from
        // parsing the text.
        const bool selected = page && real && s.pageUnit == m_pageUnit && s.realUnit == m_realUnit &&
                              std::abs(s.pageValue - *page) < 1e-9 && std::abs(s.realValue - *real) < 1e-9;
        m_presetChips[i]->setSelectedPill(selected);
        m_presetChips[i]->refreshLook();
    }
}

void MeasureScaleSheetController::applyPreset(int index)
{
    const auto list = presets();
    if (index < 0 || index >= int(list.size()))
        return;
    const MeasureScale& s = list[size_t(index)].scale;
    // The units are set before the fields are written. The field callbacks refresh the result at
    // once, and with the old units they would combine them with the new numbers.
    m_pageUnit = s.pageUnit;
    m_realUnit = s.realUnit;
    // Writing the fields runs their change callbacks; the result is refreshed once below anyway.
    fillFields(s.pageValue, s.realValue);
    // The menus do not exist until the body is built, and a preset may be applied before that;
    // ensureMenus then picks up the units stored above.
    if (m_pageUnitMenu)
        m_pageUnitMenu->select(indexIn(pageUnitChoices(), m_pageUnit), false);
    if (m_realUnitMenu)
        m_realUnitMenu->select(indexIn(realUnitChoices(), m_realUnit), false);
    refreshResult();
}

// Closes the sheet and reports the scale when the input is valid; otherwise the sheet stays open
// with the offending fields marked.
void MeasureScaleSheetController::confirm()
{
    if (const auto scale = currentScale()) {
        // Read before finish(), which may take the sheet's widgets with it.
        const bool applyToAll = m_applyRow && m_applyRow->toggle()->isOn();
        QPointer<MeasureScaleSheetController> weak(this);
        finish(responseOK);
        // Closing may delete the controller, so the weak pointer is tested before a member is
        // touched. The scale and the toggle state are local by then.
        if (weak && onFinish)
            onFinish(*scale, applyToAll);
        return;
    }
    m_errorLabel->setVisible(true);
    auto invalid = [](const DSInputField* field) {
        const auto v = parsedField(field);
        return !v || *v <= 0;
    };
    // The page field is not shown in calibration and stays empty there, so it must not be judged.
    // If the fields are valid but the drag has no length, the message appears without a marked
    // field.
    if (!isCalibration() && invalid(m_pageField)) {
        m_pageField->setShowsError(true);
        m_pageField->refreshLook();
    }
    if (invalid(m_realField)) {
        m_realField->setShowsError(true);
        m_realField->refreshLook();
    }
}

void MeasureScaleSheetController::startCalibration()
{
    QPointer<MeasureScaleSheetController> weak(this);
    // The sheet closes as cancelled before calibration is requested, so onFinish is not called
    // from here and the page is free for the drag. The weak pointer guards against closing having
    // deleted the controller.
    finish(responseCancel);
    if (weak && onRequestCalibration)
        onRequestCalibration();
}

} // namespace davu
