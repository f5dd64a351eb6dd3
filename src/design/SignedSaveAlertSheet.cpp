/*
 * Fills a modal sheet with the warning text and three or four answer buttons. Every button leads
 * to choose, which stores its decision and finishes the sheet with responseOK, cancel included.
 * The caller therefore learns the answer from decision() after the run, not from the response.
 * Ending the sheet without a button leaves the decision at its initial 3.
 */
#include "design/SignedSaveAlertSheet.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "design/SignedSaveGate.h"
#include "strings/Strings.h"

#include <QKeySequence>
#include <QPointer>

namespace davu {

namespace {
constexpr qreal sheetWidthPoints = 540; // room for four buttons in one row
// Taken off the sheet width to size the message: 540 - 40 = 500.
constexpr qreal bodyInsetPoints = 40;
} // namespace

SignedSaveAlertSheet::SignedSaveAlertSheet(bool allowDiscard, QObject* parent)
    : DSSheetController(Strings::signedDocAlertTitle(), std::nullopt, QStringLiteral("sig-warning"),
                        sheetWidthPoints, true, parent),
      m_allowDiscard(allowDiscard)
{
}

void SignedSaveAlertSheet::choose(int decision)
{
    // A second click, or a call after the sheet has finished, must not replace the first answer.
    if (finishedResponse())
        return;
    // Stored before finish, so the decision is already in place for whatever runs when the sheet
    // ends.
    m_decision = decision;
    finish(responseOK);
}

void SignedSaveAlertSheet::buildBody(DSStackView* body)
{
    auto* message = new DSLabel(Strings::signedDocAlertMessage());
    message->setFont(DSFont::system(12.5));
    message->setTextColor(DSPalette::textSecondary());
    message->setLineBreak(DSLabel::LineBreak::wrap);
    message->setTextInteractionFlags(Qt::NoTextInteraction);
    message->setFixedWidth(int(sheetWidthPoints - bodyInsetPoints));
    addFullWidthArrangedSubview(message, body);
}

void SignedSaveAlertSheet::buildFooter(DSStackView* footerLeft, DSStackView* footerRight)
{
    QPointer<SignedSaveAlertSheet> weak(this);
    // Appends each button as it is created, so the order of the calls below sets the order of
    // buttons(), whatever side of the footer each lands on. Without discard the list has three
    // entries and cancel is at index 2. The closures hold a weak pointer, so a click that outlives
    // the sheet does nothing.
    auto button = [&](const QString& title, DSButton::Style style, int decision) {
        auto* b = new DSButton(title, std::nullopt, style, false,
                               [weak, decision] {
                                   if (weak)
                                       weak->choose(decision);
                               },
                               32);
        m_buttons.append(b);
        return b;
    };
    DSButton* copy = button(Strings::moreSaveAsCopy(), DSButton::Style::primary, SignedSaveGate::decisionSaveCopy);
    DSButton* overwrite = button(Strings::signedDocOverwrite(), DSButton::Style::danger, SignedSaveGate::decisionSaveAnyway);
    DSButton* discard = m_allowDiscard
        ? button(Strings::signedDocDiscard(), DSButton::Style::secondary, SignedSaveGate::decisionDiscard)
        : nullptr;
    DSButton* cancel = button(Strings::commonCancel(), DSButton::Style::secondary, SignedSaveGate::decisionCancel);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    // Return saves a copy, which leaves the signed file as it is.
    copy->setDefault(true);
    copy->setAutoDefault(true);
    // Destructive and leaving choices on the left, the safe ones on the right.
    footerLeft->addArrangedSubview(overwrite);
    if (discard)
        footerLeft->addArrangedSubview(discard);
    footerRight->addArrangedSubview(cancel);
    footerRight->addArrangedSubview(copy);
}

} // namespace davu
