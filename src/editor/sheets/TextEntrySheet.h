#pragma once
// Edits the text of a text box in a dialog (used where the box or its page
// is turned, so typing in place would not read straight).
#include "design/DSSheetController.h"

#include <variant>

namespace davu {

class DSButton;
class DSTextArea;

class TextEntrySheet : public DSSheetController {
public:
    struct Save {
        QString text;
        bool operator==(const Save&) const = default;
    };
    struct Delete {
        bool operator==(const Delete&) const = default;
    };
    struct Cancel {
        bool operator==(const Cancel&) const = default;
    };
    using Result = std::variant<Cancel, Save, Delete>;

    // existing: whether a box is edited (which offers Delete).
    TextEntrySheet(const QString& text, bool existing, QObject* parent = nullptr);

    DSTextArea* area() const { return m_area; }
    bool canDelete() const { return m_canDelete; }
    const Result& result() const { return m_result; }
    DSButton* doneButton() const { return m_done; }
    DSButton* deleteButton() const { return m_delete; }

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;
    void didPresent() override;

private:
    DSTextArea* m_area;
    bool m_canDelete;
    Result m_result;
    DSButton* m_done = nullptr;
    DSButton* m_delete = nullptr;
};

} // namespace davu
