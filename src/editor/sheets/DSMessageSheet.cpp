/*
 * Builds a message sheet from a wrapped label in the body and a single default button in the
 * footer that finishes with responseOK. The message is kept in a member because the label is
 * created later, in buildBody.
 */
#include "editor/sheets/DSMessageSheet.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "editor/sheets/SheetButtons.h"
#include "strings/Strings.h"

namespace davu {

DSMessageSheet::DSMessageSheet(const QString& title, const QString& message, const QString& iconID, QObject* parent)
    : DSSheetController(title, std::nullopt, iconID, 380, false, parent), m_message(message)
{
}

void DSMessageSheet::buildBody(DSStackView* body)
{
    auto* label = new DSLabel(m_message);
    // Markup in the message is shown literally instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setLineBreak(DSLabel::LineBreak::wrap);
    label->setFont(DSFont::system(13));
    label->setTextColor(DSPalette::textSecondary());
    // Wrapping needs a definite width to work out the label's height.
    label->setFixedWidth(int(sheetWidth() - 40));
    addFullWidthArrangedSubview(label, body);
}

void DSMessageSheet::buildFooter(DSStackView*, DSStackView* footerRight)
{
    m_ok = SheetButtons::make(this, Strings::commonOK(), std::nullopt, DSButton::Style::primary,
                              [](DSMessageSheet& s) { s.finish(responseOK); });
    m_ok->setDefault(true);
    footerRight->addArrangedSubview(m_ok);
}

} // namespace davu
