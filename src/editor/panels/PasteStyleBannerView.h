#pragma once
// Shown while paste-style mode is on: the instruction, a short "Style
// applied" after each paste, and Done.
#include "editor/panels/BannerStrip.h"

namespace davu {

class DSButton;

class PasteStyleBannerView : public BannerStrip {
    Q_OBJECT
public:
    explicit PasteStyleBannerView(QWidget* parent = nullptr);

    DSButton* doneButton() const { return m_done; }
    int flashToken() const { return m_flashToken; }

    // Paste-style mode starts: the instruction at once, a pending restore
    // cancelled, the banner shown.
    void showPrompt();
    // "Style applied" for 1.2 s; only the latest flash restores the text.
    void flashApplied();

signals:
    void doneClicked();

private:
    DSButton* m_done;
    int m_flashToken = 0;
};

} // namespace davu
