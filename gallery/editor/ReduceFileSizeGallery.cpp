/*
 * Saves the reduce-file-size sheet as one light and one dark image. The view is shown and sized
 * once; each round then sets the appearance, runs the event loop so the widgets take it up, and
 * grabs.
 */
#include "Gallery.h"

#include "design/Theme.h"
#include "platform/ui/SystemAppearance.h"

#include "editor/sheets/ReduceFileSizeSheetController.h"

#include <QApplication>

using namespace davu;

// The reduce-file-size sheet in the light and the dark appearance.
DAVU_GALLERY(ReduceFileSizeSheet)
{
    ReduceFileSizeSheetController sheet(QStringLiteral("118.3 MB"), 1, {});
    QWidget* view = sheet.view();
    view->show();
    view->resize(view->sizeHint().expandedTo(view->size()));
    for (const auto& [appearance, suffix] :
         {std::pair{Appearance::light, QString("light")}, std::pair{Appearance::dark, QString("dark")}}) {
        SystemAppearance::instance().overrideForTesting(false);
        setApplicationAppearance(appearance);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        save(view->grab().toImage(), out, "reduce-file-size-" + suffix);
    }
    // Clears the application-wide choice, so the next gallery entry does not start out dark.
    setApplicationAppearance(std::nullopt);
}
