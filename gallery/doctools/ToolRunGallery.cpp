/*
 * Takes light and dark pictures of the progress sheet and of the alerts shown when a tool has
 * finished. Both go through inBothAppearances, which switches the look, settles and then asks a
 * callback for a fresh image. The alerts are built from a table of made-up results, so no tool
 * runs and the paths need not exist.
 */
#include "Gallery.h"

#include "design/Theme.h"
#include "doctools_ui/ToolProgressController.h"
#include "doctools_ui/ToolResultAlert.h"
#include "platform/ui/SystemAppearance.h"
#include "strings/Strings.h"

#include <QApplication>
#include <QWidget>

using namespace davu;

namespace {

// The progress sheet part-way through a run, and the alerts that end one:
// a single PDF kept under its password, three files, and a compressed file
// with its size line; light and dark.

void settleRun()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The callback is called once per look, after the events have settled, because an image grabbed
// before the switch would keep the old colours. The appearance is reset at the end.
template <typename Shoot>
void inBothAppearances(const QString& name, const QDir& out, Shoot shoot)
{
    for (const auto& [appearance, suffix] :
         {std::pair{Appearance::light, QString("light")}, std::pair{Appearance::dark, QString("dark")}}) {
        SystemAppearance::instance().overrideForTesting(false);
        setApplicationAppearance(appearance);
        settleRun();
        save(shoot(), out, name + "-" + suffix);
    }
    setApplicationAppearance(std::nullopt);
}

} // namespace

DAVU_GALLERY(ToolRunSheets)
{
    ToolProgressController progress;
    progress.update(0.42);
    QWidget* view = progress.view();
    view->adjustSize();
    inBothAppearances("progress", out, [&] { return view->grab().toImage(); });

    const struct {
        const char* name;
        ToolResultFacts facts;
    } results[] = {
        {"result-kept-password", {{"/tmp/Report \u2013 reversed.pdf"}, std::nullopt, true, false, true}},
        {"result-many", {{"/tmp/a.pdf", "/tmp/b.pdf", "/tmp/c.pdf"}, std::nullopt, false, false, true}},
        {"result-new-password", {{"/tmp/Report \u2013 merged.pdf"}, std::nullopt, true, true, true}},
    };
    for (const auto& result : results) {
        const std::optional<ToolResultReport> report = ToolResultReport::make(result.facts);
        // A result that yields no report has no alert to show, so it is passed over and leaves no
        // picture.
        if (!report)
            continue;
        ToolResultAlert alert(*report);
        // Opened with show and not exec, so that the loop goes on and can grab the alert while it
        // is visible.
        alert.show();
        settleRun();
        inBothAppearances(QString::fromLatin1(result.name), out, [&] { return alert.grab().toImage(); });
        alert.hide();
    }
}
