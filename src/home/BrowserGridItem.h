#pragma once
// One entry of the library's collection: a compact folder card, a document
// card with a page thumbnail and type badge, or a list row. Items are reused
// for other entries as the view scrolls; a thumbnail that arrives late is
// shown only while the item still shows the entry it was made for.
#include "design/ViewLayer.h"
#include "home/library/BrowserEntry.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace davu {

class DSLabel;
class FileTypeBadgeView;
class VexaIconView;

class BrowserGridItem : public DSLayerView {
public:
    enum class Style { folderCard, docCard, listRow };

    explicit BrowserGridItem(QWidget* parent = nullptr);

    void configure(const BrowserEntry& entry, Style style);
    void prepareForReuse();
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    void refreshLook();
    void applyThumbnail(const QImage& image, const QString& path);

    Style style() const { return m_style; }
    std::optional<Style> builtStyle() const { return m_builtStyle; }
    const std::optional<QString>& representedURL() const { return m_representedURL; }
    bool isHovering() const { return m_hovering; }
    VexaIconView* thumb() const { return m_thumb; }
    DSLayerView* thumbBox() const { return m_thumbBox; }
    DSLabel* nameField() const { return m_nameField; }
    DSLabel* metaField() const { return m_metaField; }
    DSLabel* sizeField() const { return m_sizeField; }
    FileTypeBadgeView* typeBadge() const { return m_typeBadge; }

    // The texts an entry shows, read from disk when it is configured.
    static int folderItemCount(const QString& folder);
    static QString dateText(const QString& path);
    static QString sizeText(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildLayout(Style style);
    void layoutViews();
    void showDocumentThumbnail(const QString& path);

    Style m_style = Style::docCard;
    VexaIconView* m_thumb;
    DSLayerView* m_thumbBox;
    DSLabel* m_nameField;
    DSLabel* m_metaField;
    DSLabel* m_sizeField;
    FileTypeBadgeView* m_typeBadge;
    std::optional<QString> m_representedURL;
    // Moves on whenever the item shows something else, so queued thumbnail
    // work for what it showed before is skipped.
    std::shared_ptr<std::atomic<quint64>> m_ticket = std::make_shared<std::atomic<quint64>>(0);
    std::optional<Style> m_builtStyle;
    bool m_hovering = false;
    bool m_selected = false;
};

} // namespace davu
