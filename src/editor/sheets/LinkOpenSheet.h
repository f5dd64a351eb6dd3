#pragma once
// Asks what to do with a link the user activated: open it or edit it. The
// subtitle shows where it leads, as it will be opened.
#include "design/DSSheetController.h"

namespace davu {

class DSButton;

class LinkOpenSheet : public DSSheetController {
public:
    enum class Result { cancel, open, edit };

    explicit LinkOpenSheet(const QString& summary, QObject* parent = nullptr);

    Result result() const { return m_result; }
    DSButton* openButton() const { return m_open; }
    DSButton* editButton() const { return m_edit; }

    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;

private:
    Result m_result = Result::cancel;
    DSButton* m_open = nullptr;
    DSButton* m_edit = nullptr;
};

} // namespace davu
