/*
 * Asks for a password and ends with OK only once the validate callback accepts the text. The
 * constructor creates the field and a hidden error row and connects their handlers; buildBody
 * places both below the header. The primary button and Return in the field meet in submit, which
 * either stores the text and finishes or shows the error and leaves the sheet open. Editing the
 * field hides the message again.
 */
#include "editor/sheets/PasswordUnlockSheet.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSIconTile.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "design/DSStackView.h"
#include "editor/sheets/SheetButtons.h"
#include "strings/Strings.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>

namespace davu {

namespace {
// Shared by the dot and the message, so the two stay the same colour.
const QColor errorRed = QColor::fromRgbF(0.898f, 0.282f, 0.302f);
}

PasswordUnlockSheet::PasswordUnlockSheet(const QString& title, const QString& message,
                                         const std::optional<QString>& fileName, const QString& primaryTitle,
                                         std::function<bool(const QString&)> validate, QObject* parent)
    : DSSheetController(title, std::nullopt, std::nullopt, 400, false, parent), m_message(message),
      m_fileName(fileName), m_primaryTitle(primaryTitle), m_validate(std::move(validate)),
      m_field(new DSInputField({.placeholder = Strings::passwordOpenTitle(), .iconID = QStringLiteral("password"),
                                .secure = true},
                               body())),
      m_errorRow(new QWidget(body()))
{
    auto* row = new QHBoxLayout(m_errorRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* dot = new QWidget(m_errorRow);
    dot->setFixedSize(6, 6);
    // A radius of 3 on a 6 by 6 widget draws a full circle.
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(errorRed.name()));
    auto* label = new DSLabel(Strings::passwordWrongMsg(), m_errorRow);
    label->setFont(DSFont::system(12, QFont::Medium));
    label->setTextColor(DSColor::fixed(errorRed));
    row->addWidget(dot, 0, Qt::AlignVCenter);
    row->addWidget(label, 1, Qt::AlignVCenter);
    m_errorRow->hide();
    QPointer<PasswordUnlockSheet> self(this);
    // The message speaks of the text last submitted, so it goes away as soon as that text is
    // edited.
    m_field->onChange = [self](const QString&) {
        if (self)
            self->m_errorRow->hide();
    };
    m_field->onSubmit = [self] {
        if (self)
            self->submit();
    };
}

void PasswordUnlockSheet::submit()
{
    const QString text = m_field->text();
    // Calling an empty std::function would throw, so without a callback each attempt counts as
    // wrong. An empty text is not filtered out here; the callback decides on it.
    if (m_validate && m_validate(text)) {
        // Stored only after acceptance and before finish, so a rejected text never reaches
        // password().
        m_password = text;
        finish(responseOK);
        return;
    }
    m_errorRow->show();
    m_field->setShowsError(true);
    m_field->update();
    // A click on the primary button may have taken the focus; giving it back lets the user retype
    // at once.
    m_field->focus();
}

void PasswordUnlockSheet::buildBody(DSStackView* body)
{
    body->setSpacing(12);
    auto* header = new DSStackView(DSStackView::Orientation::horizontal);
    header->setSpacing(12);
    header->addArrangedSubview(new DSIconTile(QStringLiteral("password"), DSPalette::subtleBackground(), 52));
    auto* texts = new DSStackView(DSStackView::Orientation::vertical);
    texts->setSpacing(3);
    // Without a file name the message stands alone beside the icon.
    if (m_fileName) {
        auto* name = new DSLabel(*m_fileName);
        // A file name may contain characters that look like markup; plain text shows them
        // literally.
        name->setTextFormat(Qt::PlainText);
        name->setFont(DSFont::system(13.5, QFont::DemiBold));
        name->setTextColor(DSPalette::textPrimary());
        texts->addArrangedSubview(name);
    }
    auto* message = new DSLabel(m_message);
    message->setLineBreak(DSLabel::LineBreak::wrap);
    message->setFont(DSFont::system(12.5));
    message->setTextColor(DSPalette::textSecondary());
    // The 104 covers the 52 wide icon, the 12 spacing after it and the 40 that the password
    // setting sheet also subtracts. A sheetWidth() of 400 leaves 296 for the wrapped text.
    message->setFixedWidth(int(sheetWidth() - 104));
    texts->addArrangedSubview(message);
    header->addArrangedSubview(texts);
    addFullWidthArrangedSubview(header, body);
    m_field->enableReveal(Strings::passwordShow(), Strings::passwordHide());
    addFullWidthArrangedSubview(m_field, body);
    addFullWidthArrangedSubview(m_errorRow, body);
}

void PasswordUnlockSheet::buildFooter(DSStackView*, DSStackView* footerRight)
{
    m_cancel = SheetButtons::cancel(this);
    footerRight->addArrangedSubview(m_cancel);
    m_primary = SheetButtons::make(this, m_primaryTitle, std::nullopt, DSButton::Style::primary,
                                   [](PasswordUnlockSheet& s) { s.submit(); });
    m_primary->setDefault(true);
    footerRight->addArrangedSubview(m_primary);
}

void PasswordUnlockSheet::didPresent() { m_field->focus(); }

} // namespace davu
