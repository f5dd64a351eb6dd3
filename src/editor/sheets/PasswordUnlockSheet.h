#pragma once
// Asks for a password until the caller's test accepts it, or the user
// cancels. The password is kept in memory only.
#include "design/DSSheetController.h"

#include <functional>

namespace davu {

class DSButton;
class DSInputField;

class PasswordUnlockSheet : public DSSheetController {
public:
    PasswordUnlockSheet(const QString& title, const QString& message, const std::optional<QString>& fileName,
                        const QString& primaryTitle, std::function<bool(const QString&)> validate,
                        QObject* parent = nullptr);

    DSInputField* field() const { return m_field; }
    QWidget* errorRow() const { return m_errorRow; }
    DSButton* primaryButton() const { return m_primary; }
    DSButton* cancelButton() const { return m_cancel; }
    // The accepted text; empty until the sheet ended with OK.
    QString password() const { return m_password; }
    void submit();

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;
    void didPresent() override;

private:
    QString m_message;
    std::optional<QString> m_fileName;
    QString m_primaryTitle;
    std::function<bool(const QString&)> m_validate;
    DSInputField* m_field;
    QWidget* m_errorRow;
    DSButton* m_primary = nullptr;
    DSButton* m_cancel = nullptr;
    QString m_password;
};

} // namespace davu
