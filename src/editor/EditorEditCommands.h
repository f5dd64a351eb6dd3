#pragma once
// Edit commands on the annotations of one editor: the selection as the
// menus see it, delete, select all, copy, cut, paste and duplicate through
// the system clipboard, copy and paste of styles, drawing order, locking,
// aligning and distributing. Each change is one undo step named after it.
#include "editor/PastePlacement.h"
#include "model/AnyAnnotation.h"
#include "tools/geometry/GroupTransform.h"
#include "tools/controllers/SelectionActions.h"

#include <QObject>

#include <memory>
#include <QPointF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace davu {

class AnnotationStore;
class EditorCommands;
class EditorDocumentSession;
class EditorToolState;
class PageView;
struct EditorTool;

class EditorEditCommands : public QObject {
    Q_OBJECT
public:
    // pages: the view whose current page pastes and Select All use;
    // toolState: the current tool.
    EditorEditCommands(EditorDocumentSession& session, std::shared_ptr<const EditorToolState> toolState,
                       const PageView& pages);
    // Registers the Edit and Arrange commands it answers (EditorEditCommands_Commands.cpp).
    void registerCommands(EditorCommands& commands);

    // The multiple selection in store order, else the one selected annotation.
    std::vector<AnyAnnotation> selectedAnnotations() const;
    bool hasUnlockedSelection() const;
    SelectionActions::State currentSelectionContext() const;
    // Removes the unlocked ones as one step named actionName; how many went.
    qint64 deleteAnnotations(const std::vector<AnyAnnotation>& list, const QString& actionName);
    // Every annotation of the current page, locked ones too; a beep for none.
    void selectAllOnPage();
    void copyAnnotations(const std::vector<AnyAnnotation>& list);
    void cutSelection();
    struct PasteTarget {
        QPointF point; // page space
        int pageIndex = 0;
    };
    bool clipboardHasAnnotations() const;
    void pasteAnnotations(const std::optional<PasteTarget>& target = std::nullopt);
    void duplicateSelectedAnnotations();
    // Copies of sources on the page, moved by offset and kept on the page,
    // added as one step and selected.
    void insertCopies(const std::vector<AnyAnnotation>& sources, int pageIndex, const QString& actionName,
                      QPointF offset);

    // Selection commands (EditorEditCommands_Arrange.cpp).
    void copyAnnotationStyle();
    void pasteAnnotationStyle();
    bool reorderSelection(bool toFront);
    void toggleSelectionLock();
    void alignSelection(GroupTransform::Align alignment);
    void distributeSelection(bool horizontal);
    // Deletes the selected point of a line or shape; false when none is selected.
    bool deleteSelectedVertex();

signals:
    void toolWanted(const EditorTool& tool);
    void toastRequested(const QString& message);
    // Paste Style keeps applying the held style to tapped annotations until
    // the mode ends; the editor shows its banner (changed: the selection took
    // the style at once).
    void pasteStyleModeWanted(bool changed);

private:
    AnnotationStore& store() const;

    EditorDocumentSession& m_session;
    std::shared_ptr<const EditorToolState> m_toolState;
    const PageView& m_pages;
    PastePlacement::Cascade m_pasteCascade;
};

} // namespace davu
