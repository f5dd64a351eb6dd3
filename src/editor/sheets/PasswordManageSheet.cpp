/*
 * Shows that a password is set and reports which of two actions the user picked. The body buttons
 * change no password themselves: each stores its choice in m_result and ends the sheet with
 * responseOK, so the caller must read result() to tell them apart. Close ends with responseCancel
 * and leaves m_result at its initial cancel.
 */
#include "editor/sheets/PasswordManageSheet.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSIconTile.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "design/DSStackView.h"
#include "editor/sheets/SheetButtons.h"
#include "strings/Strings.h"

#include <QKeySequence>

namespace davu {

PasswordManageSheet::PasswordManageSheet(QObject* parent)
    : DSSheetController(Strings::passwordDocTitle(), std::nullopt, QStringLiteral("password"), 400, true, parent)
{
}

void PasswordManageSheet::buildBody(DSStackView* body)
{
    auto* row = new DSStackView(DSStackView::Orientation::horizontal);
    row->setSpacing(12);
    row->addArrangedSubview(new DSIconTile(QStringLiteral("password"), DSPalette::subtleBackground(), 40));
    auto* texts = new DSStackView(DSStackView::Orientation::vertical);
    texts->setSpacing(2);
    auto* status = new DSLabel(Strings::passwordProtectedStatus());
    status->setFont(DSFont::system(13.5, QFont::DemiBold));
    status->setTextColor(DSPalette::success());
    auto* desc = new DSLabel(Strings::passwordProtectedDesc());
    desc->setFont(DSFont::system(12));
    desc->setTextColor(DSPalette::textSecondary());
    texts->addArrangedSubview(status);
    texts->addArrangedSubview(desc);
    row->addArrangedSubview(texts);
    addFullWidthArrangedSubview(row, body);

    // The two actions sit in the body; the footer holds only Close.
    auto* buttons = new DSStackView(DSStackView::Orientation::horizontal);
    buttons->setSpacing(8);
    m_change = SheetButtons::make(this, Strings::passwordChange(), QStringLiteral("ui-pencil"),
                                  DSButton::Style::outline, [](PasswordManageSheet& s) {
                                      // Set before finish, so that whatever finish triggers
                                      // already sees the choice instead of the initial cancel.
                                      s.m_result = Result::change;
                                      s.finish(responseOK);
                                  });
    m_remove = SheetButtons::make(this, Strings::passwordRemove(), QStringLiteral("ui-unlock"),
                                  DSButton::Style::danger, [](PasswordManageSheet& s) {
                                      // Records the wish only: the sheet asks no second question,
                                      // so any confirmation is up to the caller.
                                      s.m_result = Result::remove;
                                      s.finish(responseOK);
                                  });
    buttons->addArrangedSubview(m_change);
    buttons->addArrangedSubview(m_remove);
    addFullWidthArrangedSubview(buttons, body);
}

void PasswordManageSheet::buildFooter(DSStackView*, DSStackView* footerRight)
{
    // Goes through make because SheetButtons::cancel fixes the title to Cancel; the response,
    // style and Escape key are the same as there.
    DSButton* close = SheetButtons::make(this, Strings::commonClose(), std::nullopt, DSButton::Style::secondary,
                                         [](PasswordManageSheet& s) { s.finish(responseCancel); });
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    footerRight->addArrangedSubview(close);
}

} // namespace davu
