/*
 * Fills a modal sheet with a message and two buttons that end it with different responses. The
 * caller runs the sheet and compares the result with responseOK, so any other ending counts as not
 * quitting. Nothing here quits the application; the buttons only report the choice.
 */
#include "home/settings/LanguageRestartSheet.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "design/DSStackView.h"
#include "strings/Strings.h"

#include <QKeySequence>
#include <QPointer>

namespace davu {

LanguageRestartSheet::LanguageRestartSheet(QObject* parent)
    : DSSheetController(Strings::stLanguageRestartTitle(), std::nullopt, QStringLiteral("ui-textformat"), 400, false,
                        parent)
{
}

void LanguageRestartSheet::buildBody(DSStackView* body)
{
    auto* message = new DSLabel(Strings::stLanguageRestartMsg());
    message->setFont(DSFont::system(13));
    message->setTextColor(DSPalette::textSecondary());
    message->setLineBreak(DSLabel::LineBreak::wrap);
    // The message is plain text to read, so it cannot be selected or take the focus from the
    // buttons.
    message->setTextInteractionFlags(Qt::NoTextInteraction);
    message->setFixedWidth(360);
    addFullWidthArrangedSubview(message, body);
}

void LanguageRestartSheet::buildFooter(DSStackView*, DSStackView* footerRight)
{
    // The handlers hold a guarded pointer, which becomes null when the sheet is destroyed, so a
    // late click does nothing instead of reaching a dead sheet.
    QPointer<LanguageRestartSheet> weak(this);
    auto* later = new DSButton(Strings::stLater(), std::nullopt, DSButton::Style::secondary, false,
                               [weak] {
                                   if (weak)
                                       weak->finish(responseCancel);
                               },
                               32);
    // Escape takes the same path as a click on this button and ends with responseCancel.
    later->setShortcut(QKeySequence(Qt::Key_Escape));
    auto* quit = new DSButton(Strings::stRestartNow(), std::nullopt, DSButton::Style::primary, false,
                              [weak] {
                                  if (weak)
                                      weak->finish(responseOK);
                              },
                              32);
    quit->setDefault(true);
    footerRight->addArrangedSubview(later);
    footerRight->addArrangedSubview(quit);
}

} // namespace davu
