/*
 * Builds a dialog that edits a note's text and icon and reports the outcome as a variant. The
 * constructor creates the text area, buildBody places it under a grid of icon tiles, and the
 * footer handlers store a Save or Delete before they finish the sheet. m_icon is the selection
 * they share: a tile click changes it through selectIcon, and Save reads it.
 */
#include "editor/sheets/NoteEntrySheet.h"

#include "design/DSButton.h"
#include "design/DSSectionCard.h"
#include "design/DSStackView.h"
#include "design/DSTextArea.h"
#include "editor/sheets/SheetButtons.h"
#include "inspector/InspectorGlyphTile.h"
#include "strings/Strings.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPointer>

namespace davu {

NoteEntrySheet::NoteEntrySheet(const QString& text, NoteIconType icon, bool existing,
                               const std::optional<QString>& byline, QObject* parent)
    : DSSheetController(existing ? Strings::noteEditTitle() : Strings::noteNewTitle(),
                        existing ? byline : std::nullopt, QStringLiteral("note"), 400, true, parent),
      m_area(new DSTextArea(text, Strings::notePlaceholder(), 100, body())), m_canDelete(existing), m_icon(icon)
{
}

void NoteEntrySheet::selectIcon(NoteIconType icon)
{
    // Before buildBody has run there are no tiles, so a call only stores the icon.
    m_icon = icon;
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        // A tile's position is its enum value, so tiles must be added in enumerator order,
        // starting at 0.
        m_tiles[i]->setSelectedTile(NoteIconType(i) == m_icon);
        m_tiles[i]->refreshLook();
    }
}

void NoteEntrySheet::buildBody(DSStackView* body)
{
    // The QPointer turns null when the sheet is destroyed, so a late tile click does nothing.
    QPointer<NoteEntrySheet> self(this);
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    constexpr int count = int(std::size(EnumNames<NoteIconType>::names));
    for (int i = 0; i < count; ++i) {
        const auto icon = NoteIconType(i);
        auto* tile = new InspectorGlyphTile(
            QStringLiteral("note-") + QString::fromLatin1(EnumNames<NoteIconType>::names[i]), displayName(icon), 34,
            [self, icon] {
                if (self)
                    self->selectIcon(icon);
            });
        tile->setFixedWidth(36);
        tile->setAccessibleName(displayName(icon));
        // Eight tiles make a row: i = 10 lands in row 1, column 2.
        layout->addWidget(tile, i / 8, i % 8);
        m_tiles.push_back(tile);
    }
    auto* iconStack = new DSStackView(DSStackView::Orientation::vertical);
    iconStack->setSpacing(8);
    addFullWidthArrangedSubview(makeCaptionLabel(Strings::inspectorNoteIcon()), iconStack);
    addFullWidthArrangedSubview(grid, iconStack);
    addFullWidthArrangedSubview(iconStack, body);
    addFullWidthArrangedSubview(m_area, body);
    // Must follow the loop, because it marks the tile of the initial icon.
    selectIcon(m_icon);
}

void NoteEntrySheet::buildFooter(DSStackView* footerLeft, DSStackView* footerRight)
{
    // For a new note m_delete stays null, so users of deleteButton() must check it.
    if (m_canDelete) {
        m_delete = SheetButtons::make(this, Strings::commonDelete(), QStringLiteral("ui-trash"),
                                      DSButton::Style::danger, [](NoteEntrySheet& s) {
                                          s.m_result = Delete{};
                                          s.finish(responseOK);
                                      });
        footerLeft->addArrangedSubview(m_delete);
    }
    footerRight->addArrangedSubview(SheetButtons::cancel(this));
    m_save = SheetButtons::make(this, Strings::commonSave(), std::nullopt, DSButton::Style::primary,
                                [](NoteEntrySheet& s) {
                                    // The text is read at the press and taken as it stands, so an
                                    // emptied note still yields a Save, not a Delete.
                                    s.m_result = Save{s.m_area->textView()->toPlainText(), s.m_icon};
                                    s.finish(responseOK);
                                });
    // Plain Return stays free for line breaks in the text.
    m_save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    footerRight->addArrangedSubview(m_save);
}

void NoteEntrySheet::didPresent()
{
    m_area->textView()->setFocus(Qt::OtherFocusReason);
    // With everything selected, typing replaces the old text at once.
    m_area->textView()->selectAll();
}

} // namespace davu
