#pragma once
// Shows that the document is protected and offers to change or remove its
// password.
#include "design/DSSheetController.h"

namespace davu {

class DSButton;

class PasswordManageSheet : public DSSheetController {
public:
    enum class Result { cancel, change, remove };

    explicit PasswordManageSheet(QObject* parent = nullptr);

    Result result() const { return m_result; }
    DSButton* changeButton() const { return m_change; }
    DSButton* removeButton() const { return m_remove; }

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;

private:
    Result m_result = Result::cancel;
    DSButton* m_change = nullptr;
    DSButton* m_remove = nullptr;
};

} // namespace davu
