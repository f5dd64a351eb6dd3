#pragma once
// Makes the library page's header row fit a width. The row gives up space in
// a fixed order, one step at a time, and stops as soon as it fits: the search
// field narrows to what still shows its placeholder whole, the folder buttons
// and then New Document show only their icons (so the sort menu and the
// titles keep their texts whole), the earlier crumbs fold to "…" (the trail's
// middle before Library) and merge, the large title is cut, the current
// folder's name in the trail is cut, and last the search field narrows to its
// floor. Whatever a step leaves over goes back to the search field.
#include <QList>
#include <QPointer>
#include <QStringList>

class QHBoxLayout;

namespace davu {

class DSButton;
class DSInputField;
class DSLabel;
class DSStackView;

class LibraryHeaderFitter {
public:
    // The search field's widths: whole, and the floor below which it never goes.
    static constexpr int searchWidest = 220;
    static constexpr int searchNarrowest = 140;
    // The current folder's name in the trail is never cut below this.
    static constexpr int crumbNameShortest = 120;

    // The header's parts, as the page holds them at the time of fitting.
    struct Parts {
        QHBoxLayout* row = nullptr;
        DSLabel* title = nullptr;
        DSStackView* crumbs = nullptr;
        const QList<QPointer<DSButton>>* crumbButtons = nullptr;
        const QStringList* crumbTitles = nullptr;
        const QList<QPointer<DSLabel>>* crumbSeparators = nullptr;
        DSLabel* crumbCurrent = nullptr;
        DSInputField* searchField = nullptr;
        DSButton* newFolderButton = nullptr;
        DSButton* addFolderButton = nullptr;
        DSButton* newDocumentButton = nullptr;
        // Inside a folder the trail names it whole, so the large title may be cut.
        bool titleMayBeCut = false;
    };

    explicit LibraryHeaderFitter(const Parts& parts) : m_parts(parts) {}

    // Shows everything whole again, then gives up space until the row fits `width`.
    void fit(int width);

    // The search field's width that shows its placeholder whole.
    static int searchWidthShowingPlaceholder(const DSInputField* field);

private:
    using Step = bool (LibraryHeaderFitter::*)();

    void showAllWhole();
    // How far the row's minimum width passes the width to fit (negative: room left).
    int excess();
    // True when the row fits; then gives the room left back to the search field.
    bool fits();

    // The steps, in the order the row gives up space. Each answers whether it
    // changed anything; one with nothing to do is passed over.
    bool narrowSearchToPlaceholder();
    bool showFolderButtonIconsOnly();
    bool showNewDocumentIconOnly();
    bool foldCrumb(int index);
    bool mergeFoldedCrumbs();
    bool cutTitle();
    bool cutCurrentCrumb();
    // The last resort: runs whatever is left over.
    void narrowSearchToFloor();

    Parts m_parts;
    int m_width = 0;
    // The large title's width when shown whole (a very long one already cut).
    int m_titleWidth = 0;
    // How much of the current folder's name the trail leaves out.
    int m_crumbCut = 0;
};

} // namespace davu
