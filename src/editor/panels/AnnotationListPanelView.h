#pragma once
// The side panel listing every annotation of the document by kind. It only
// reads the store: a click on a row asks its owner to select and reveal the
// annotation. Store changes arrive in bursts (a drag reports every step), so
// they are folded into one reload per turn of the event loop, and rows are
// rebuilt only when what they show changed.
#include "design/ChromeHoverButton.h"
#include "editor/panels/AnnotationListEntries.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace davu {

class AnnotationStore;
class DSLabel;
class VexaIconView;

// One row: icon, label and page; active while its annotation is selected.
class AnnotationListRow : public ChromeHoverButton {
public:
    AnnotationListRow(const AnnotationList::Entry& entry, Handler handler, QWidget* parent = nullptr);

    const QUuid& annotationID() const { return m_annotationID; }
    bool isActive() const { return m_active; }
    void setActive(bool active);
    QString nameText() const;
    QString pageText() const;
    void refreshLook() override;

private:
    QUuid m_annotationID;
    VexaIconView* m_icon;
    QLabel* m_name;
    QLabel* m_page;
    bool m_active = false;
};

class AnnotationListPanelView : public QWidget {
    Q_OBJECT
public:
    explicit AnnotationListPanelView(QWidget* parent = nullptr);

    // Follows the store's changes and selection from now on (null: none).
    void setStore(AnnotationStore* store);

    void reload();
    // One reload on the next turn of the event loop, however often asked.
    void scheduleReload();
    void highlightSelection();

    QString titleText() const;
    bool showsEmptyState() const;
    const std::vector<AnnotationList::Entry>& entries() const { return m_entries; }
    const std::vector<AnnotationListRow*>& rows() const { return m_rows; }
    // How often the rows were built, and the rows scrolled to (tests).
    int rebuildCount() const { return m_rebuilds; }
    int revealCount() const { return m_reveals; }

signals:
    // A row was chosen: its annotation.
    void annotationChosen(const QUuid& id);
    void closeClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildRows();
    void fitTitle();

    QPointer<AnnotationStore> m_store;
    QMetaObject::Connection m_changed, m_selection;
    DSLabel* m_title;
    QScrollArea* m_scroll;
    QWidget* m_emptyState;
    QWidget* m_list;
    QVBoxLayout* m_listStack;
    std::vector<AnnotationList::Entry> m_entries;
    std::vector<AnnotationListRow*> m_rows;
    bool m_reloadScheduled = false;
    std::optional<QUuid> m_lastSelectedID;
    int m_rebuilds = 0;
    int m_reveals = 0;
};

} // namespace davu
