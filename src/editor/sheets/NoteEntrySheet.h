/*
 * Declares a dialog whose outcome is one of three alternatives, so a text and icon are present
 * only when the user saved. Callers read result() after the sheet has ended. The tile and button
 * pointers are filled in while the body and footer are built, whereas the text area exists from
 * construction.
 */
#pragma once
// Edits the text and icon of a sticky note in a dialog.
#include "design/DSSheetController.h"
#include "model/StyleEnums.h"

#include <variant>
#include <vector>

namespace davu {

class DSButton;
class DSTextArea;
class InspectorGlyphTile;

class NoteEntrySheet : public DSSheetController {
public:
    struct Save {
        QString text;
        NoteIconType icon = NoteIconType::comment;
        // std::variant can compare two results only if each alternative has an equality operator.
        bool operator==(const Save&) const = default;
    };
    struct Delete {
        bool operator==(const Delete&) const = default;
    };
    struct Cancel {
        bool operator==(const Cancel&) const = default;
    };
    using Result = std::variant<Cancel, Save, Delete>;

    // byline: the author and last change of an existing note; existing offers Delete.
    NoteEntrySheet(const QString& text, NoteIconType icon, bool existing, const std::optional<QString>& byline,
                   QObject* parent = nullptr);

    DSTextArea* area() const { return m_area; }
    NoteIconType icon() const { return m_icon; }
    const std::vector<InspectorGlyphTile*>& iconTiles() const { return m_tiles; }
    const Result& result() const { return m_result; }
    DSButton* saveButton() const { return m_save; }
    DSButton* deleteButton() const { return m_delete; }

    void selectIcon(NoteIconType icon);

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;
    void didPresent() override;

private:
    DSTextArea* m_area;
    bool m_canDelete;
    NoteIconType m_icon;
    std::vector<InspectorGlyphTile*> m_tiles;
    // Starts as the variant's first alternative, Cancel, so a sheet closed without Save or Delete
    // reads as cancelled; Cancel must stay first.
    Result m_result;
    DSButton* m_save = nullptr;
    DSButton* m_delete = nullptr;
};

} // namespace davu
