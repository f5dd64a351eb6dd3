/*
 * Runs a small modal form with one text field and two buttons, and turns the way it was closed
 * into a saved text or a skip. Return, Escape and the buttons lead to save() or skip(), which
 * finish the sheet. askForName waits for the modal run to end, then hands the result to
 * storeAnswer, which updates the stored name or marks the question as asked.
 */
#include "editor/CommentAuthorSheet.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSInputField.h"
#include "design/DSPalette.h"
#include "design/DSSectionCard.h"
#include "model/CommentAuthor.h"
#include "strings/Strings.h"

#include <QKeySequence>

namespace davu {

namespace {
constexpr qreal sheetWidthPoints = 420;
constexpr qreal bodyInsetPoints = 40; // the body's left and right margins together
} // namespace

CommentAuthorSheet::CommentAuthorSheet(const QString& initialName, QObject* parent)
    : DSSheetController(Strings::commentAuthorTitle(), std::nullopt, QStringLiteral("note"), sheetWidthPoints, true, parent),
      m_field(new DSInputField({.text = initialName, .placeholder = Strings::commentAuthorPlaceholder()}, body()))
{
    // The callback holds the sheet weakly, so a submit that arrives after the sheet is gone does
    // nothing.
    QPointer<CommentAuthorSheet> weak(this);
    // Return in the field acts as the Save button.
    m_field->onSubmit = [weak] {
        if (weak)
            weak->save();
    };
}

CommentAuthorSheet::~CommentAuthorSheet() = default;

void CommentAuthorSheet::skip()
{
    // m_result is left alone: it starts as Skip and only save() changes it, so closing the sheet
    // in any other way counts as a skip too.
    finish(responseCancel);
}

void CommentAuthorSheet::save()
{
    if (finishedResponse())
        return; // a late press must not change the answer already given
    // The text is recorded before finish(), so the result is complete once the sheet ends. A field
    // that no longer exists counts as an empty text.
    m_result = Save{m_field ? m_field->text() : QString()};
    finish(responseOK);
}

void CommentAuthorSheet::buildBody(DSStackView* body)
{
    body->setSpacing(12);
    auto* message = new DSLabel(Strings::commentAuthorMessage());
    message->setFont(DSFont::system(12.5));
    message->setTextColor(DSPalette::textSecondary());
    message->setLineBreak(DSLabel::LineBreak::wrap);
    message->setTextInteractionFlags(Qt::NoTextInteraction);
    // The message wraps at 420 - 40 = 380 points, the room between the body's margins.
    message->setFixedWidth(int(sheetWidthPoints - bodyInsetPoints));
    m_messageLabel = message;
    addFullWidthArrangedSubview(message, body);
    addFullWidthArrangedSubview(m_field, body);
}

void CommentAuthorSheet::buildFooter(DSStackView*, DSStackView* footerRight)
{
    QPointer<CommentAuthorSheet> weak(this);
    m_skipButton = new DSButton(Strings::commentAuthorSkip(), std::nullopt, DSButton::Style::secondary, false,
                                [weak] {
                                    if (weak)
                                        weak->skip();
                                },
                                32);
    m_skipButton->setShortcut(QKeySequence(Qt::Key_Escape));
    m_saveButton = new DSButton(Strings::commonSave(), std::nullopt, DSButton::Style::primary, false,
                                [weak] {
                                    if (weak)
                                        weak->save();
                                },
                                32);
    m_saveButton->setDefault(true);
    m_saveButton->setAutoDefault(true);
    footerRight->addArrangedSubview(m_skipButton);
    footerRight->addArrangedSubview(m_saveButton);
}

void CommentAuthorSheet::didPresent()
{
    DSSheetController::didPresent();
    if (m_field)
        m_field->focus();
}

namespace CommentAuthor {

void storeAnswer(const CommentAuthorSheet::Result& result)
{
    if (const auto* saved = std::get_if<CommentAuthorSheet::Save>(&result))
        setName(saved->text);
    else
        markAsked(); // a stored name stays as it was
}

void askForName(QWidget* parent)
{
    // Without a stored name the field starts empty.
    CommentAuthorSheet sheet(currentName().value_or(QString()));
    sheet.runModal(parent);
    storeAnswer(sheet.result());
}

} // namespace CommentAuthor

} // namespace davu
