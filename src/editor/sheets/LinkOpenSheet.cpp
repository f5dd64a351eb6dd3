/*
 * Builds a footer with an edit, a cancel and an open button and no body of its own. Edit and open
 * both finish with responseOK, so result() is what distinguishes them; it stays cancel if neither
 * was used.
 */
#include "editor/sheets/LinkOpenSheet.h"

#include "design/DSButton.h"
#include "design/DSStackView.h"
#include "editor/sheets/SheetButtons.h"
#include "strings/Strings.h"

namespace davu {

LinkOpenSheet::LinkOpenSheet(const QString& summary, QObject* parent)
    : DSSheetController(Strings::linkTitle(), summary, QStringLiteral("link"), 380, true, parent)
{
}

void LinkOpenSheet::buildFooter(DSStackView* footerLeft, DSStackView* footerRight)
{
    m_edit = SheetButtons::make(this, Strings::commonEdit(), QStringLiteral("ui-pencil"), DSButton::Style::outline,
                                [](LinkOpenSheet& s) {
                                    // Stored before finish, so the choice is already there when
                                    // the sheet ends.
                                    s.m_result = Result::edit;
                                    s.finish(responseOK);
                                });
    footerLeft->addArrangedSubview(m_edit);
    footerRight->addArrangedSubview(SheetButtons::cancel(this));
    m_open = SheetButtons::make(this, Strings::commonOpen(), std::nullopt, DSButton::Style::primary,
                                [](LinkOpenSheet& s) {
                                    s.m_result = Result::open;
                                    s.finish(responseOK);
                                });
    // Makes open, not edit, the default button.
    m_open->setDefault(true);
    footerRight->addArrangedSubview(m_open);
}

} // namespace davu
