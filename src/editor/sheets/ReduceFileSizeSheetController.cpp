/*
 * Offers three compression presets beside the current file size and hands the chosen one to a
 * callback. m_preset holds the choice: the constructor and selectPreset both clamp it, a card
 * click goes through selectPreset, and reduce passes it on. The cards exist only after buildBody,
 * which ends by selecting the initial preset. Cancel finishes the sheet without touching the
 * callback.
 */
#include "editor/sheets/ReduceFileSizeSheetController.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSIconTile.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DSRadioCard.h"
#include "design/DSSectionCard.h"
#include "design/DSStackView.h"
#include "editor/sheets/SheetButtons.h"
#include "strings/Strings.h"

#include <QPointer>

#include <algorithm>

namespace davu {

namespace {
const QString compressIcon = QStringLiteral("tool-compress");
}

ReduceFileSizeSheetController::ReduceFileSizeSheetController(QString currentSizeText, int preset,
                                                             std::function<void(int)> onReduce, QObject* parent)
    : DSSheetController(Strings::moreReduceSize(), std::nullopt, compressIcon, 420, true, parent),
      m_currentSizeText(std::move(currentSizeText)), m_preset(std::clamp(preset, 0, presetCount - 1)),
      m_onReduce(std::move(onReduce))
{
}

void ReduceFileSizeSheetController::buildBody(DSStackView* body)
{
    // This spacing is part of the gap below the size card: 10 here plus the extra 4 added there
    // make 14.
    body->setSpacing(10);
    auto* card = new DSSectionCard({.subtle = true, .bordered = false, .inset = 12, .spacing = 10});
    auto* row = new DSStackView(DSStackView::Orientation::horizontal);
    row->setSpacing(12);
    row->addArrangedSubview(new DSIconTile(compressIcon, DSPalette::surface(), 40));
    auto* column = new DSStackView(DSStackView::Orientation::vertical);
    column->setSpacing(2);
    column->setAlignment(DSStackView::Alignment::leading);
    auto* caption = new DSLabel(Strings::reduceCurrentSize());
    caption->setFont(DSFont::system(12, QFont::Medium));
    caption->setTextColor(DSPalette::textSecondary());
    caption->setLineBreak(DSLabel::LineBreak::truncateTail);
    m_sizeLabel = makeMonospacedLabel(m_currentSizeText, 20, QFont::Bold);
    column->addArrangedSubview(caption);
    column->addArrangedSubview(m_sizeLabel);
    row->addArrangedSubview(column);
    // The spacer takes up the spare width, which keeps the icon and texts at the leading edge.
    row->addArrangedSubview(makeSpacer());
    addFullWidthArrangedSubview(row, card->stack());
    addFullWidthArrangedSubview(card, body);
    body->boxLayout()->addSpacing(4); // 14 points after the size card

    // The position in this array is the preset number that onReduce receives: 0 is strong, 1
    // medium and 2 light. The descriptions must keep the same order.
    const QString titles[presetCount] = {Strings::toolsCompressStrong(), Strings::toolsCompressMedium(),
                                         Strings::toolsCompressLight()};
    const QString descriptions[presetCount] = {Strings::reduceSmallestDesc(), Strings::reduceBalancedDesc(),
                                               Strings::reduceSharpestDesc()};
    QPointer<ReduceFileSizeSheetController> self(this);
    // Drops pointers from an earlier build, so that card i is again preset i.
    m_cards.clear();
    for (int i = 0; i < presetCount; ++i) {
        // i is captured by value, so each card keeps its own number after the loop has moved on.
        auto* option = new DSRadioCard(titles[i], descriptions[i], [self, i] {
            if (self)
                self->selectPreset(i);
        });
        m_cards.push_back(option);
        addFullWidthArrangedSubview(option, body);
    }
    // Needs the cards in place, since it marks the one for the starting preset.
    selectPreset(m_preset);
}

void ReduceFileSizeSheetController::selectPreset(int index)
{
    // Out-of-range values move to the nearest preset: 5 becomes 2 and -1 becomes 0.
    m_preset = std::clamp(index, 0, presetCount - 1);
    // Runs over the cards that exist, so a call before buildBody changes only m_preset.
    for (int i = 0; i < int(m_cards.size()); ++i) {
        m_cards[size_t(i)]->setSelectedOption(i == m_preset);
        m_cards[size_t(i)]->refreshLook();
    }
}

void ReduceFileSizeSheetController::buildFooter(DSStackView*, DSStackView* footerRight)
{
    footerRight->addArrangedSubview(SheetButtons::cancel(this));
    m_reduce = SheetButtons::make(this, Strings::moreReduceSize(), std::nullopt, DSButton::Style::primary,
                                  [](ReduceFileSizeSheetController& s) { s.reduce(); });
    m_reduce->setDefault(true);
    footerRight->addArrangedSubview(m_reduce);
}

void ReduceFileSizeSheetController::reduce()
{
    // A second press (the sheet is already ending) changes nothing.
    if (finishedResponse())
        return;
    // Finishing comes first, so the callback runs with the sheet already ended, and a repeated
    // call to reduce from within it stops at the check above.
    finish(responseOK);
    // The callback may be empty; the sheet then simply ends with OK.
    if (m_onReduce)
        m_onReduce(m_preset);
}

} // namespace davu
