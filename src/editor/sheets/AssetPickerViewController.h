#pragma once
// The sheet in which the user picks one stamp or one sticker by its asset
// name. Stamps show one style at a time under style tabs, stickers show every
// group at once; both filter live on a search text. A click on a card hands
// the name to onPick and ends the sheet.
#include "design/DSSheetController.h"

#include <QSizeF>
#include <functional>
#include <vector>

class QGridLayout;
class QScrollArea;
class QVBoxLayout;

namespace davu {

class AssetGroupChip;
class DSInputField;
class DSSegmentedView;

class AssetPickerViewController : public DSSheetController {
public:
    enum class Kind { stamp, sticker };
    struct Group {
        QString title;
        std::vector<QString> assets;
        bool operator==(const Group&) const = default;
    };

    AssetPickerViewController(Kind kind, const QString& title, std::vector<Group> groups,
                              std::function<QString(const QString&)> displayName, QObject* parent = nullptr);

    static AssetPickerViewController* makeStampPicker(QObject* parent = nullptr);
    static AssetPickerViewController* makeStickerPicker(QObject* parent = nullptr);
    static std::vector<Group> stampGroups();
    static std::vector<Group> stickerGroups();
    // The part after the first "_", words capitalised: react_star_struck → Star Struck.
    static QString stickerDisplayName(const QString& assetName);
    // Card size for a grid width; below 100 pt the sheet width − 40 stands in.
    static QSizeF itemSize(Kind kind, qreal gridWidth, qreal sheetWidth);

    std::function<void(const QString&)> onPick;

    Kind kind() const { return m_kind; }
    const std::vector<Group>& groups() const { return m_groups; }
    const std::vector<Group>& visibleGroups() const { return m_visibleGroups; }
    int styleIndex() const { return m_styleIndex; }
    QString searchText() const { return m_searchText; }
    QString countText() const { return m_countText; }
    bool showsEmptyLabel() const { return m_showsEmpty; }
    int visibleAssetCount() const;
    // Whether the chip of group i is shown (stickers).
    bool isGroupShown(int index) const;
    QString displayName(const QString& asset) const { return m_displayName(asset); }

    void setSearchText(const QString& text);
    void selectStyle(int index);
    void applyFilter(bool reload);
    void pickAsset(const QString& asset);
    // Stickers: scrolls to group i's section; ignored for a group without match.
    void selectGroup(int index);
    // Stickers: the chip of the section at the top of the grid becomes selected.
    void syncChipsToScroll();
    int selectedGroup() const { return m_selectedGroup; }
    const std::vector<AssetGroupChip*>& groupChips() const { return m_chips; }
    // Stickers: the header of group i's section; none while it has no match.
    QWidget* sectionHeader(int index) const
    {
        return index >= 0 && size_t(index) < m_headers.size() ? m_headers[size_t(index)] : nullptr;
    }
    QScrollArea* gridScroll() const { return m_scroll; }
    // Stamps: the number of shown stamps, right of the style tabs.
    DSLabel* countLabel() const { return m_countLabel; }
    // Stamps: the style tabs (none before the view is built).
    DSSegmentedView* styleTabs() const { return m_styleTabs; }

    void buildBody(DSStackView* body) override;
    void buildFooter(DSStackView* footerLeft, DSStackView* footerRight) override;
    void didPresent() override;

protected:
    // The grid's width settles only after layout: cards follow it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void resizeCards();
    void markChip(int index);
    bool matches(const QString& asset, const QString& queryKey) const;
    void reloadGrid();
    void scrollGridTo(int y);

    Kind m_kind;
    std::vector<Group> m_groups;
    std::function<QString(const QString&)> m_displayName;
    std::vector<Group> m_visibleGroups;
    int m_styleIndex = 0;
    QString m_searchText;
    QString m_countText;
    bool m_showsEmpty = false;
    DSInputField* m_searchField = nullptr;
    DSSegmentedView* m_styleTabs = nullptr;
    DSLabel* m_countLabel = nullptr;
    DSLabel* m_emptyLabel = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_grid = nullptr;
    QVBoxLayout* m_gridRows = nullptr;
    std::vector<QWidget*> m_cards;
    std::vector<AssetGroupChip*> m_chips;
    QScrollArea* m_chipStrip = nullptr;
    std::vector<QWidget*> m_headers; // per visible group; none when it has no match
    int m_selectedGroup = 0;
    qreal m_lastGridWidth = 0;
    bool m_scrollingInCode = false;
};

} // namespace davu
