// The views of the option sheet's row kinds and the collectors that read them.
#include "doctools_ui/ToolOptionsSheet.h"

#include "design/ClosureSlider.h"
#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSSectionCard.h"
#include "design/DSSegmentedView.h"
#include "design/DSToggleRow.h"
#include "design/DSValuePill.h"
#include "design/DesignIcons.h"
#include "design/VexaIconView.h"
#include "doctools_ui/ToolPositionGrid.h"
#include "doctools_ui/ToolSwatchRow.h"
#include "strings/Strings.h"

#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace davu {

namespace {

DSInputField* makeOptionField(const QString& text, const QString& placeholder, bool secure)
{
    DSInputField::Options options;
    options.text = text;
    options.placeholder = placeholder;
    options.secure = secure;
    if (secure)
        options.iconID = QStringLiteral("password");
    options.font = DSFont::system(13);
    options.height = 32;
    return new DSInputField(options);
}

DSLabel* makeWrappingLabel(const QString& text, qreal points, const DSColor& color)
{
    auto* label = new DSLabel(text);
    label->setFont(DSFont::system(points));
    label->setTextColor(color);
    label->setLineBreak(DSLabel::LineBreak::wrap);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // With its own width ignored, the label takes what the layout gives and breaks the text there.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QWidget* makeInfoCard(const QString& text)
{
    DSSectionCard::Options options;
    options.subtle = true;
    options.bordered = false;
    options.inset = 10;
    options.spacing = 10;
    auto* card = new DSSectionCard(options);
    auto* line = new DSStackView(DSStackView::Orientation::horizontal);
    line->setSpacing(8);
    line->setAlignment(DSStackView::Alignment::leading); // top
    auto* icon = new VexaIconView;
    icon->setImage(iconImageForID(QStringLiteral("note-info")));
    icon->setFixedSize(16, 16);
    line->addArrangedSubview(icon);
    DSLabel* label = makeWrappingLabel(text, 12, DSPalette::textSecondary());
    line->addArrangedSubview(label);
    line->boxLayout()->setStretchFactor(label, 1);
    addFullWidthArrangedSubview(line, card->stack());
    return card;
}

// Numbers the files from 1 in the order given; an empty list makes an empty card.
QWidget* makeFileListCard(const QStringList& files)
{
    DSSectionCard::Options options;
    options.inset = 10;
    options.spacing = 6;
    auto* card = new DSSectionCard(options);
    for (int i = 0; i < files.size(); ++i) {
        auto* line = new DSStackView(DSStackView::Orientation::horizontal);
        line->setSpacing(6);
        DSLabel* number = makeTextLabel(QString::number(i + 1), 11.5, QFont::Bold, DSPalette::accent());
        number->setFixedWidth(18);
        line->addArrangedSubview(number);
        DSLabel* name = makeTextLabel(QFileInfo(files[i]).fileName(), 12.5, QFont::Medium, DSPalette::textPrimary());
        // Cutting in the middle keeps both the start of a long name and its extension readable.
        name->setLineBreak(DSLabel::LineBreak::truncateMiddle);
        line->addArrangedSubview(name);
        line->boxLayout()->setStretchFactor(name, 1);
        addFullWidthArrangedSubview(line, card->stack());
    }
    return card;
}

} // namespace

// Returns the view to place in the body and sets `control` to the widget that holds the value,
// which for some kinds is the same one. Kinds with a value also append a collector, run at each
// collect(). Collectors outlive this call, so they hold a copy of the id and a QPointer to the
// control; once the control is destroyed its key is simply absent and the reader's fallback
// applies.
QWidget* ToolOptionsSheetController::makeRowView(const ToolOptionRow& row, QWidget*& control)
{
    const QString id = row.id;
    using Kind = ToolOptionRow::Kind;
    switch (row.kind) {
    case Kind::segmented: {
        std::vector<DSSegmentedView::Item> items;
        for (const QString& option : row.options)
            items.push_back({option, std::nullopt, std::nullopt});
        auto* segmented = new DSSegmentedView(items, true, false);
        // With three options, 7 becomes 2 and -1 becomes 0. An empty list is handled apart, since
        // std::clamp with an upper bound of -1 below its lower bound of 0 is undefined.
        segmented->setSelectedIndex(row.options.isEmpty() ? 0 : std::clamp(row.selected, 0, int(row.options.size()) - 1));
        QPointer<DSSegmentedView> weak(segmented);
        m_collectors.push_back([weak, id](ToolOptionValues& values) {
            // A negative index is reported as 0, so readers of this key never meet one.
            if (weak)
                values.ints[id] = std::max(0, weak->selectedIndex());
        });
        control = segmented;
        return makeTitledOptionRow(row.title, segmented);
    }
    case Kind::textField:
    case Kind::secureField: {
        const bool secure = row.kind == Kind::secureField;
        // A secure field starts empty even when the row carries text.
        DSInputField* field = makeOptionField(secure ? QString() : row.text, row.placeholder, secure);
        if (secure)
            field->enableReveal(Strings::passwordShow(), Strings::passwordHide());
        QPointer<DSInputField> weak(field);
        m_collectors.push_back([weak, id](ToolOptionValues& values) {
            if (weak)
                values.strings[id] = weak->text();
        });
        control = field;
        return makeTitledOptionRow(row.title, field);
    }
    case Kind::slider: {
        // Without a format of its own the row shows QString::number's six significant digits: 0.5
        // gives "0.5", 1234567 gives "1.23457e+06". The slider's closure below keeps a copy, as it
        // runs after this call has returned.
        const std::function<QString(double)> format = row.format ? row.format : [](double v) { return QString::number(v); };
        auto* pill = new DSValuePill(format(row.value));
        pill->setHidden(false); // the initial value shows even when its text is empty
        QPointer<DSValuePill> weakPill(pill);
        auto* slider = new ClosureSlider([weakPill, format](double value) {
            if (!weakPill)
                return;
            weakPill->setText(format(value));
        });
        // The range is set before the value so that the value meets the row's limits, not the
        // slider's initial ones. The pill was given row.value directly and does not depend on this
        // order.
        slider->setRange(row.minimum, row.maximum);
        slider->setDoubleValue(row.value);
        slider->setContinuous(true);
        QPointer<ClosureSlider> weak(slider);
        m_collectors.push_back([weak, id](ToolOptionValues& values) {
            if (weak)
                values.doubles[id] = weak->doubleValue();
        });
        control = slider;
        return makeTitledOptionRow(row.title, slider, pill);
    }
    case Kind::toggle: {
        // The toggle row is given the title itself, so it is returned without a caption and is
        // view and control at once.
        auto* toggleRow = new DSToggleRow(row.title, std::nullopt, row.isOn, true, nullptr);
        QPointer<DSToggleRow> weak(toggleRow);
        m_collectors.push_back([weak, id](ToolOptionValues& values) {
            if (weak)
                values.bools[id] = weak->toggle()->isOn();
        });
        control = toggleRow;
        return toggleRow;
    }
    case Kind::colorSwatches: {
        auto* swatches = new ToolSwatchRow(row.colors, row.selected);
        QPointer<ToolSwatchRow> weak(swatches);
        // Takes a copy of the colours so that the index can be turned into a colour at collection
        // time. The index is stored in either case, the colour just for a valid one: with five
        // colours, -1 or 5 leaves no colour key and color() returns the reader's fallback.
        m_collectors.push_back([weak, id, colors = row.colors](ToolOptionValues& values) {
            if (!weak)
                return;
            const int index = weak->selectedIndex();
            values.ints[id] = index;
            if (index >= 0 && index < int(colors.size()))
                values.colorValues[id] = colors[index];
        });
        control = swatches;
        return makeTitledOptionRow(row.title, swatches);
    }
    case Kind::positionGrid: {
        auto* grid = new ToolPositionGrid(row.selected);
        QPointer<ToolPositionGrid> weak(grid);
        m_collectors.push_back([weak, id](ToolOptionValues& values) {
            if (weak)
                values.ints[id] = weak->selectedIndex();
        });
        control = grid;
        return makeTitledOptionRow(row.title, grid);
    }
    case Kind::pageRange: {
        // The field starts empty and its text is collected as typed; nothing here checks it
        // against pageCount.
        DSInputField* field = makeOptionField(QString(), Strings::toolsRangePlaceholder(), false);
        QPointer<DSInputField> weak(field);
        m_collectors.push_back([weak, id](ToolOptionValues& values) {
            if (weak)
                values.strings[id] = weak->text();
        });
        auto* column = new DSStackView(DSStackView::Orientation::vertical);
        column->setSpacing(6);
        column->setAlignment(DSStackView::Alignment::leading);
        addFullWidthArrangedSubview(makeCaptionLabel(row.title), column);
        addFullWidthArrangedSubview(field, column);
        // The row's own hint replaces the default one and is a format as well: either receives the
        // page count.
        const QString& hintFormat = row.hint.isEmpty() ? Strings::toolsRangeHint() : row.hint;
        DSLabel* hint =
            makeTextLabel(Strings::format(hintFormat, row.pageCount), 11.5, QFont::Normal, DSPalette::textTertiary());
        addFullWidthArrangedSubview(hint, column);
        control = field;
        return column;
    }
    case Kind::info:
        // No collector: the card has nothing to read, and it is its own control.
        control = makeInfoCard(row.text);
        return control;
    case Kind::fileList:
        control = makeFileListCard(row.files);
        return makeTitledOptionRow(row.title, control);
    }
    // Reached for a kind that no case handles: the caller still gets a view to add, while control
    // stays null and no value is collected.
    return new QWidget;
}

} // namespace davu
