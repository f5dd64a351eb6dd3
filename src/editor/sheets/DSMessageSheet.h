#pragma once
// A title, an icon and a message with one OK button; not closeable, so only
// OK or Return end it.
#include "design/DSSheetController.h"

namespace davu {

class DSButton;

class DSMessageSheet : public DSSheetController {
public:
    DSMessageSheet(const QString& title, const QString& message, const QString& iconID, QObject* parent = nullptr);

    QString message() const { return m_message; }
    DSButton* okButton() const { return m_ok; }

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;

private:
    QString m_message;
    DSButton* m_ok = nullptr;
};

} // namespace davu
