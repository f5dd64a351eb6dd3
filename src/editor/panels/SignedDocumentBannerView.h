#pragma once
// Shown while the open document carries a digital signature that saving
// would invalidate and the user has not decided yet.
#include "editor/panels/BannerStrip.h"

namespace davu {

class DSButton;

class SignedDocumentBannerView : public BannerStrip {
    Q_OBJECT
public:
    explicit SignedDocumentBannerView(QWidget* parent = nullptr);

    DSButton* closeButton() const { return m_close; }

signals:
    void closeClicked();

private:
    DSButton* m_close;
};

} // namespace davu
