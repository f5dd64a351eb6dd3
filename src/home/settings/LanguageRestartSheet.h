#pragma once
// Says the new language applies at the next start, and offers to quit now
// (response 1) or later (response 0).
#include "design/DSSheetController.h"

namespace davu {

class LanguageRestartSheet : public DSSheetController {
public:
    explicit LanguageRestartSheet(QObject* parent = nullptr);
    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;
};

} // namespace davu
