#pragma once
// Asks for one line of text under a caption. Run it with runModal; a response
// of responseOK means the user confirmed, and text() is the trimmed answer.
#include "design/DSSheetController.h"

namespace davu {

class DSInputField;

class TextPromptSheet : public DSSheetController {
public:
    TextPromptSheet(const QString& title, const QString& caption, const QString& initialText,
                    QObject* parent = nullptr);

    DSInputField* field() const { return m_field; }
    QString caption() const { return m_caption; }
    // The field's text trimmed of white space and line breaks at both ends.
    QString text() const;
    // Selects only the first length characters when the sheet appears (a
    // file's name without its extension); the whole text otherwise.
    void setSelectedLength(qsizetype length) { m_selectedLength = length; }

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;
    void didPresent() override;

private:
    QString m_caption;
    DSInputField* m_field;
    std::optional<qsizetype> m_selectedLength;
};

} // namespace davu
