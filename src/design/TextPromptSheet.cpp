/*
 * Puts a caption and one input field in a modal sheet with cancel and OK buttons. Submitting the
 * field and pressing OK both finish with responseOK, while cancel and Escape finish with
 * responseCancel. The field is created in the constructor, so its text can be read or set before
 * the body is built. Once the sheet is presented, the field takes the focus and its text is
 * selected for overtyping.
 */
#include "design/TextPromptSheet.h"

#include "design/DSButton.h"
#include "design/DSInputField.h"
#include "design/DSLabel.h"
#include "design/DSSectionCard.h"
#include "design/DSStackView.h"
#include "strings/Strings.h"

#include <QKeySequence>
#include <QPointer>

namespace davu {

namespace {
// The caption reads as a heading: no trailing colon.
QString captionText(QString caption)
{
    // U+FF1A is the full-width colon used in Chinese and Japanese text.
    const auto isColon = [](QChar c) { return c == QLatin1Char(':') || c == QChar(0xFF1A); };
    // Strips repeated colons at both ends, so "::Name:" gives "Name". The empty check comes first
    // because front() and back() need a character, and a caption made only of colons becomes
    // empty.
    while (!caption.isEmpty() && isColon(caption.front()))
        caption.remove(0, 1);
    while (!caption.isEmpty() && isColon(caption.back()))
        caption.chop(1);
    return caption;
}
} // namespace

TextPromptSheet::TextPromptSheet(const QString& title, const QString& caption, const QString& initialText,
                                 QObject* parent)
    : DSSheetController(title, std::nullopt, std::nullopt, 380, true, parent), m_caption(caption),
      m_field(new DSInputField({.text = initialText}, body()))
{
    // The closure is kept by the field, so it holds the sheet weakly and does nothing once the
    // sheet is gone.
    QPointer<TextPromptSheet> weak(this);
    m_field->onSubmit = [weak] {
        if (weak)
            weak->finish(responseOK);
    };
}

QString TextPromptSheet::text() const { return m_field->text().trimmed(); }

void TextPromptSheet::buildBody(DSStackView* body)
{
    body->setSpacing(8);
    // Only the shown label loses its colons; caption() still returns the text as it was passed in.
    addFullWidthArrangedSubview(makeCaptionLabel(captionText(m_caption)), body);
    addFullWidthArrangedSubview(m_field, body);
}

void TextPromptSheet::buildFooter(DSStackView*, DSStackView* footerRight)
{
    QPointer<TextPromptSheet> weak(this);
    auto* cancel = new DSButton(Strings::commonCancel(), std::nullopt, DSButton::Style::secondary, false,
                                [weak] {
                                    if (weak)
                                        weak->finish(responseCancel);
                                },
                                32);
    cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    auto* ok = new DSButton(Strings::commonOK(), std::nullopt, DSButton::Style::primary, false,
                            [weak] {
                                if (weak)
                                    weak->finish(responseOK);
                            },
                            32);
    ok->setDefault(true);
    footerRight->addArrangedSubview(cancel);
    footerRight->addArrangedSubview(ok);
}

void TextPromptSheet::didPresent()
{
    m_field->focus();
    // An optional tells an explicit length of 0, which selects nothing, from no length at all,
    // which selects everything.
    if (m_selectedLength)
        m_field->editor()->setSelection(0, int(*m_selectedLength));
    else
        m_field->editor()->selectAll();
}

} // namespace davu
