#pragma once

#include "design/DSSheetController.h"

#include <QList>

namespace davu {

class DSButton;

// The warning shown before the first save over a digitally signed file. Its
// buttons, in order: save a copy (0), save anyway (1), don't save (2, only
// when offered) and cancel (3); Esc and closing also give 3.
class SignedSaveAlertSheet : public DSSheetController {
public:
    explicit SignedSaveAlertSheet(bool allowDiscard, QObject* parent = nullptr);

    int decision() const { return m_decision; }
    // The footer's buttons in their order, once the view is built.
    const QList<DSButton*>& buttons() const { return m_buttons; }
    // Ends the sheet with the given answer; the first answer of a run counts.
    void choose(int decision);

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;

private:
    bool m_allowDiscard;
    int m_decision = 3;
    QList<DSButton*> m_buttons;
};

} // namespace davu
