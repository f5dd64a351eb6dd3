#pragma once

#include "design/DSInputField.h"
#include "design/DSSheetController.h"

#include <QPointer>
#include <QString>
#include <variant>

class QWidget;

namespace davu {

class DSButton;

// Asks once for the display name stamped on the user's comments. It only
// records the answer in `result`; CommentAuthor::askForName stores it.
class CommentAuthorSheet : public DSSheetController {
public:
    struct Save {
        QString text; // as typed, untrimmed
    };
    struct Skip {};
    using Result = std::variant<Save, Skip>;

    explicit CommentAuthorSheet(const QString& initialName, QObject* parent = nullptr);
    ~CommentAuthorSheet() override;

    const Result& result() const { return m_result; }
    DSInputField* field() const { return m_field; }
    DSLabel* messageLabel() const { return m_messageLabel; }
    DSButton* skipButton() const { return m_skipButton; }
    DSButton* saveButton() const { return m_saveButton; }

    void skip();
    void save();

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;
    void didPresent() override;

private:
    QPointer<DSInputField> m_field;
    Result m_result = Skip{};
    QPointer<DSLabel> m_messageLabel;
    DSButton* m_skipButton = nullptr;
    DSButton* m_saveButton = nullptr;
};

namespace CommentAuthor {
// Stores the sheet's answer: a saved text goes through setName (trimmed, an
// empty one removes the name); a skip only marks the prompt answered.
void storeAnswer(const CommentAuthorSheet::Result& result);
// Runs the sheet modally (on the parent window when it is visible) with the
// stored name filled in, and stores the answer.
void askForName(QWidget* parent);
} // namespace CommentAuthor

} // namespace davu
