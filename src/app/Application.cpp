#include "app/Application.h"

#include "app/AppDelegate.h"
#include "app/DeferredIconStyle.h"
#include "app/SingleInstance.h"
#include "design/WindowTitleFit.h"
#include "doctools/ToolRunPublishing.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Paths.h"
#include "platform/core/SaveLeftovers.h"

#include <QApplication>
#include <QIcon>

// Resources of a static library are registered by name.
static void initResources() { Q_INIT_RESOURCE(app); }

namespace davu {

int runApplication(int argc, char* argv[])
{
    QApplication app(argc, argv);
    initResources();
    QApplication::setApplicationName(QStringLiteral("Davu ROR"));
    QApplication::setApplicationVersion(QStringLiteral(DAVU_VERSION));
    QApplication::setApplicationDisplayName(QStringLiteral("Davu ROR"));
    QApplication::setOrganizationName(QStringLiteral("Davu ROR"));
    QApplication::setDesktopFileName(QStringLiteral("davuror"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app/davuror.svg")));
    // The home window stays open with no document; closing the last window quits.
    QApplication::setQuitOnLastWindowClosed(true);
    // Dialogs show their whole title in the window manager's bar.
    WindowTitleFit::install();
    // The bars' extension icon is read when first shown: reading it as the
    // first menu bar is made would load every image-format plugin at start.
    DeferredIconStyle::install();

    const QStringList files = QApplication::arguments().mid(1);
    SingleInstance instance(SingleInstance::defaultName());
    if (instance.handOver(files))
        return 0;
    // What runs that ended abruptly (a crash, a kill, a logout) left in the
    // private temporary folders goes once it is a day old, and a set of tool
    // outputs they were publishing is finished; off the UI thread, as there
    // may be much of it.
    Dispatch::background([] {
        Paths::removeStaleTemporaryItems();
        finishInterruptedPublishing(Paths::documentsFolder());
        // So does what a killed save left beside the documents it saved,
        // wherever that was: each such file is known by its save's record.
        SaveLeftovers::removeRecorded();
    });
    AppDelegate delegate;
    instance.listen();
    QObject::connect(&instance, &SingleInstance::filesReceived, &delegate, [&delegate](const QStringList& paths) {
        delegate.openFiles(paths);
        delegate.applicationShouldHandleReopen();
    });

    delegate.applicationWillFinishLaunching();
    delegate.applicationDidFinishLaunching(files);
    const int status = QApplication::exec();
    // A run of many days leaves its own old leftovers too.
    Paths::removeStaleTemporaryItems();
    return status;
}

} // namespace davu
