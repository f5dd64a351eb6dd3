#pragma once
// One file in an editor window, shown offscreen, and the user's steps on
// it, each through the window's own controllers as its menus, tools and
// sheets reach them: a pen stroke, Save, Save a Copy, the page manager's
// Delete and Done, and Edit Text. Every modal dialog is answered with
// Escape and its words kept (SweepAlerts).
#include "SweepAlerts.h"

#include "interchange/SaveError.h"
#include "platform/pdf/PdfDocument.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace davu {
class AnyAnnotation;
class EditorViewController;
class EditorWindowController;
} // namespace davu

namespace davu::sweep {

class SweepEditor {
public:
    // Opens `path` as the application opens a file it is given (no password
    // is known); null with the reason when it does not open.
    static std::unique_ptr<SweepEditor> open(const QString& path, QString* failure);
    ~SweepEditor();
    SweepEditor(const SweepEditor&) = delete;
    SweepEditor& operator=(const SweepEditor&) = delete;

    PdfDocument document() const;
    bool hasEdits() const;
    // The annotations the editor holds for the document (its store).
    const std::vector<AnyAnnotation>& annotations() const;
    const SweepAlerts& alerts() const { return m_alerts; }

    // A pen stroke across the middle of the page (`nth` lower for each
    // further one); the id of the ink annotation it made, none when the
    // tool made none.
    std::optional<QUuid> drawStroke(int page, int nth);
    // The File menu's Save.
    SaveStatus save();
    // Save a Copy into `path`, chosen in its panel; true when the copy is
    // there.
    bool saveCopy(const QString& path);
    // The page manager opened, the page selected and deleted, Done.
    bool deletePage(int page);
    // Edit Text on the page: the first block the tool offers loses its last
    // word (text it need not draw anew), committed. True when the page
    // changed.
    bool editText(int page);

private:
    explicit SweepEditor(EditorWindowController* window);
    EditorViewController& editor() const;
    // Runs the event loop until the background work the last step started
    // (in-page edits, a load) is done.
    void settle();

    SweepAlerts m_alerts;
    std::unique_ptr<EditorWindowController> m_window;
};

} // namespace davu::sweep
