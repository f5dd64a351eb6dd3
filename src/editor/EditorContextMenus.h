#pragma once
// The menus of a secondary click over the pages: the page menu, and the menu
// of the clicked annotation or of the multiple selection, whose standard items
// are the Edit and Arrange commands of the main menu.
#include "model/AnyAnnotation.h"
#include "tools/controllers/SelectionActions.h"

#include <QKeySequence>
#include <QObject>
#include <QPoint>
#include <QPointF>

#include <functional>
#include <memory>
#include <vector>

class QMenu;

namespace davu {

struct EditorServices;

class EditorContextMenus : public QObject {
    Q_OBJECT
public:
    // The items act on the editor's document, selection and dialogs;
    // services is the window's, filled by the time a menu opens.
    explicit EditorContextMenus(const EditorServices& services, QObject* parent = nullptr);

    // The menu of a secondary click at a point of the screen, whichever of the
    // page view and the interaction view took it; none without a document or
    // a page near it.
    std::unique_ptr<QMenu> contextMenuAt(QPoint globalPoint);
    // The menu for a click at point (page space) of pageIndex; may select the
    // clicked annotation with the select tool first.
    std::unique_ptr<QMenu> contextMenu(QPointF point, int pageIndex);
    std::unique_ptr<QMenu> pageContextMenu(QPointF point, int pageIndex);
    // The menu of one clicked annotation (multiCount 0) or of the multiple selection.
    std::unique_ptr<QMenu> selectionContextMenu(const std::vector<AnyAnnotation>& list,
                                                const SelectionActions::State& context);
    void addPrimaryActionItems(QMenu& menu, SelectionActions::Primary primary, const AnyAnnotation& annotation);

signals:
    void toastRequested(const QString& message);

private:
    using Handler = std::function<void(EditorContextMenus&)>;
    void addItem(QMenu& menu, const QString& title, Handler handler, const QKeySequence& key = {});

    const EditorServices& m_services;
};

} // namespace davu
