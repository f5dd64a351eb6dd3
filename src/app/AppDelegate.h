#pragma once
// The application's start-up and its application-level actions: launch
// steps, files handed over at launch or by a later launch, the home window.
#include "editor/CommandTable.h"
#include "home/FileBrowserWindowController.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace davu {



class AppDelegate : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(QObject* parent = nullptr);
    ~AppDelegate() override;

    // Whether this run is under a test host ("XCTestConfigurationFilePath"
    // set): no welcome copy then.
    static bool isTestHost();

    void applicationWillFinishLaunching();
    // files: the command-line paths, opened before the home window decision.
    void applicationDidFinishLaunching(const QStringList& files);
    // Opens the PDF files among paths (by extension), in order.
    void openFiles(const QStringList& paths);
    // With no visible window the home window comes back.
    void applicationShouldHandleReopen();

    void showLibrary();
    // The fixed addresses of the help commands; empty for other commands.
    static QString addressFor(CommandId command);
    FileBrowserWindowController* libraryWindow() const { return m_libraryWC; }

private:
    QPointer<FileBrowserWindowController> m_libraryWC;
};

} // namespace davu
