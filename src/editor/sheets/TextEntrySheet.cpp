/*
 * Asks for the text of a box with a text area, a hint and footer buttons. Done and Delete each
 * store their outcome in m_result and then finish with responseOK, so the response code doesn't
 * tell them apart; the caller reads result(). Until one of them runs, m_result holds Cancel, the
 * variant's first alternative.
 */
#include "editor/sheets/TextEntrySheet.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "design/DSTextArea.h"
#include "editor/sheets/SheetButtons.h"
#include "strings/Strings.h"

#include <QPlainTextEdit>

namespace davu {

// The area is created here and not in buildBody, so area() can be used as soon as the sheet is
// constructed.
TextEntrySheet::TextEntrySheet(const QString& text, bool existing, QObject* parent)
    : DSSheetController(existing ? Strings::freeTextEditTitle() : Strings::freeTextNewTitle(), std::nullopt,
                        QStringLiteral("text"), 400, true, parent),
      m_area(new DSTextArea(text, Strings::freeTextPlaceholder(), 120, body())), m_canDelete(existing)
{
}

void TextEntrySheet::buildBody(DSStackView* body)
{
    body->setSpacing(8);
    addFullWidthArrangedSubview(m_area, body);
    auto* hint = new DSLabel(Strings::freeTextStyleHint());
    hint->setTextFormat(Qt::PlainText);
    hint->setLineBreak(DSLabel::LineBreak::wrap);
    hint->setFont(DSFont::system(12));
    hint->setTextColor(DSPalette::textTertiary());
    addFullWidthArrangedSubview(hint, body);
}

void TextEntrySheet::buildFooter(DSStackView* footerLeft, DSStackView* footerRight)
{
    // A new box has nothing to delete, so m_delete, and with it deleteButton(), stays null.
    if (m_canDelete) {
        m_delete = SheetButtons::make(this, Strings::commonDelete(), QStringLiteral("ui-trash"),
                                      DSButton::Style::danger, [](TextEntrySheet& s) {
                                          // Set before finish, so that the outcome is in place
                                          // when the sheet ends.
                                          s.m_result = Delete{};
                                          s.finish(responseOK);
                                      });
        footerLeft->addArrangedSubview(m_delete);
    }
    footerRight->addArrangedSubview(SheetButtons::cancel(this));
    // Return breaks the line in the text; Ctrl+Return finishes.
    m_done = SheetButtons::make(this, Strings::commonDone(), std::nullopt, DSButton::Style::primary,
                                [](TextEntrySheet& s) {
                                    s.m_result = Save{s.m_area->textView()->toPlainText()};
                                    s.finish(responseOK);
                                });
    m_done->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    footerRight->addArrangedSubview(m_done);
}

void TextEntrySheet::didPresent()
{
    m_area->textView()->setFocus(Qt::OtherFocusReason);
    // With everything selected, typing replaces the old text at once, while an arrow key keeps it.
    m_area->textView()->selectAll();
}

} // namespace davu
