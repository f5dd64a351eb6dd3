// The all-tools popover: every tool in sections, opened from the tile at the
// end of the tool row and from the Tools menu.
#include "app/EditorViewController.h"
#include "app/EditorPagesController.h"

#include "app/EditorChrome.h"
#include "app/EditorTab.h"
#include "design/EditorToolStripView.h"
#include "design/SolidPopoverController.h"
#include "design/ToolTileButton.h"
#include "strings/Strings.h"
#include "tools/ToolIconID.h"

#include <QPointer>

namespace davu {

// Builds the list afresh on each call: the selection tools first, then one section per editor tab
// in the order of allEditorTabs, and the page manager last.
std::vector<AllToolsPopover::Section> EditorViewController::allToolSections()
{
    // The entries' closures may outlive the editor, so they hold it weakly and do nothing once it
    // is gone.
    QPointer<EditorViewController> self(this);
    auto toolEntry = [self](const EditorTool& tool) {
        return AllToolsPopover::Entry{iconID(tool), tool.displayName(), tool, [self, tool] {
                                          if (self)
                                              self->selectTool(tool);
                                      }};
    };
    std::vector<AllToolsPopover::Section> sections;
    sections.push_back({Strings::toolSelect(),
                        QStringLiteral("select"),
                        {toolEntry(EditorTool(EditorTool::Kind::select)),
                         toolEntry(EditorTool(EditorTool::Kind::multiSelect))}});
    for (EditorTab tab : allEditorTabs) {
        AllToolsPopover::Section section{editorTabTitle(tab), editorTabIconID(tab), {}};
        for (const EditorTool& tool : editorTabTools(tab))
            section.entries.push_back(toolEntry(tool));
        sections.push_back(std::move(section));
    }
    // This entry runs a command and stands for no tool, so its tool is nullopt and cannot equal
    // the current tool.
    sections.push_back({Strings::navPagesTab(),
                        QStringLiteral("ui-pages"),
                        {{QStringLiteral("ui-pages"), Strings::toolbarPageManager(), std::nullopt, [self] {
                              if (self)
                                  self->pages().openPageManager();
                          }}}});
    return sections;
}

AllToolsPopover* EditorViewController::showAllToolsPopover(QWidget* anchor)
{
    auto* content = new AllToolsPopover(allToolSections(), currentTool());
    auto* popover = new SolidPopover(content, this);
    content->setParent(popover);
    // Closing deletes the popover and, through the parent set above, its content. The weak
    // pointers to both then read null, so a late dismiss request is harmless and the member needs
    // no reset.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<SolidPopover> weakPopover(popover);
    content->onDismissRequest = [weakPopover] {
        if (weakPopover)
            weakPopover->close();
    };
    // A caller without an anchor gets the popover at the tool row.
    popover->showRelativeTo(anchor ? anchor : static_cast<QWidget*>(m_chrome->toolStrip()));
    // Called only after the popover has been shown, so the content's appearance step runs on a
    // visible window.
    content->viewDidAppear();
    m_allToolsPopover = content;
    return content;
}

} // namespace davu
