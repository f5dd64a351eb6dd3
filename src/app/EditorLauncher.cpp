#include "app/EditorLauncher.h"

#include "app/AppDelegate.h"
#include "app/MainMenu.h"
#include "design/WidgetText.h"
#include "doctools/BlankDocument.h"
#include "doctools/SecurityEngines.h"
#include "doctools_ui/ToolProgressController.h"
#include "doctools_ui/ToolRunController.h"
#include "doctools_ui/ToolsRouter.h"
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorDocumentSession.h"
#include "editor/EditorSaveController.h"
#include "editor/EditorShareExportController.h"
#include "editor/EditorViewController.h"
#include "editor/EditorWindowController.h"
#include "platform/core/FileBookmarks.h"
#include "platform/core/FileStamp.h"
#include "platform/core/Paths.h"
#include "platform/core/RecentDocuments.h"
#include "strings/Strings.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace davu {

EditorLauncher& EditorLauncher::shared()
{
    static EditorLauncher* launcher = new EditorLauncher(qApp);
    return *launcher;
}

EditorLauncher::EditorLauncher(QObject* parent)
    : QObject(parent)
{
    m_opener.askPassword = [](const QString& message) -> std::optional<QString> {
        bool accepted = false;
        const QString typed = QInputDialog::getText(QApplication::activeWindow(), Strings::passwordOpenTitle(), message,
                                                    QLineEdit::Password, QString(), &accepted);
        return accepted ? std::optional<QString>(typed) : std::nullopt;
    };
    m_opener.showError = [](const QString& message) {
        QMessageBox::warning(QApplication::activeWindow(), Strings::toolsErrTitle(), message);
    };
    m_opener.showUnopenable = [](const QString& path, int repairablePages) {
        EditorLauncher::shared().showUnopenable(path, repairablePages);
    };
    // Windows made without the launcher open their exported copies through it too.
    EditorShareExportController::setDefaultOpener([](const QString& path) { EditorLauncher::shared().open(path); });
}

bool EditorLauncher::isPdfPath(const QString& path)
{
    return QFileInfo(path).suffix().toLower() == QLatin1String("pdf");
}

std::vector<EditorWindowController*> EditorLauncher::windows() const
{
    std::vector<EditorWindowController*> list;
    for (const auto& window : m_windows) {
        if (window)
            list.push_back(window);
    }
    return list;
}

namespace {

// Whether `window` shows the file named `key` (FileBookmarks::pathKey),
// found as `file`: by its path, or by another name of it (a hard link).
bool showsFile(const EditorWindowController& window, const QString& key, const std::optional<FileStamp>& file)
{
    const QString shown = window.editor()->pdfFileURL();
    if (shown.isEmpty())
        return false;
    if (FileBookmarks::pathKey(shown) == key)
        return true;
    const std::optional<FileStamp> shownFile = file ? FileStamp::of(shown) : std::nullopt;
    return shownFile && shownFile->isSameFile(*file);
}

// Where the file `shown` is once `from` was renamed to `to`: `to` itself, or
// its place in the renamed folder; none when the rename did not move it.
// The paths are compared as the file system resolves them, so a folder
// reached through a symbolic link is the same folder; a name whose file is
// gone and which was another name of the renamed file (a symbolic link to
// it) follows it too.
std::optional<QString> movedPath(const QString& shown, const std::optional<FileStamp>& known, const QString& from,
                                 const QString& to)
{
    const QString shownKey = FileBookmarks::pathKey(shown);
    const QString fromKey = FileBookmarks::pathKey(from);
    if (shownKey == fromKey)
        return to;
    if (shownKey.startsWith(fromKey + QLatin1Char('/')))
        return QDir(to).filePath(shownKey.mid(fromKey.size() + 1));
    if (!known || FileStamp::of(shown))
        return std::nullopt;
    const std::optional<FileStamp> renamed = FileStamp::of(to);
    if (renamed && renamed->isSameFile(*known))
        return to;
    return std::nullopt;
}

} // namespace

void EditorLauncher::followMove(const QString& from, const QString& to)
{
    for (EditorWindowController* window : windows()) {
        EditorViewController* editor = window->editor();
        const QString shown = editor->pdfFileURL();
        if (shown.isEmpty())
            continue;
        const std::optional<StampedPath>& known = editor->session().knownFile;
        const std::optional<QString> moved =
            movedPath(shown, known ? std::optional<FileStamp>(known->stamp) : std::nullopt, from, to);
        if (moved)
            editor->saveController().fileMoved(*moved);
    }
}

EditorWindowController* EditorLauncher::open(const QString& path, std::optional<EditorLaunchAction> action)
{
    if (!isPdfPath(path))
        return nullptr;
    m_hasOpenedAny = true;

    const QString key = FileBookmarks::pathKey(path);
    const std::optional<FileStamp> file = FileStamp::of(path);
    for (EditorWindowController* window : windows()) {
        if (!showsFile(*window, key, file))
            continue;
        RecentDocuments::noteNewRecentDocument(path);
        window->show();
        window->raise();
        window->activateWindow();
        if (action)
            window->editor()->loader().applyLaunchAction(*action);
        return window;
    }

    // A file that does not open gets no window and no place among the recents.
    Result<EditorDocumentOpener::Opened, EditorDocumentOpener::Failure> opened = m_opener.open(path);
    if (!opened)
        return nullptr;
    RecentDocuments::noteNewRecentDocument(path);
    auto* window = new EditorWindowController(path, std::move(opened).value(), std::move(action));
    MainMenu::makeMainMenu(window, m_menuDelegate);
    connect(window->editor(), &EditorViewController::openPDFRequested, this,
            [this](const QString& result) { open(result); });
    connect(window, &EditorWindowController::closed, this, [this, window] {
        forget(window);
        emit editorDidClose();
    });
    m_windows.emplace_back(window);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void EditorLauncher::quit()
{
    // QApplication closes every window, each once, before it quits, and
    // does not quit when one stays open; it has done so when quit() returns.
    for (EditorWindowController* window : windows())
        window->setQuitting(true);
    QApplication::quit();
    for (EditorWindowController* window : windows())
        window->setQuitting(false);
}

void EditorLauncher::forget(EditorWindowController* controller)
{
    std::erase_if(m_windows, [controller](const QPointer<EditorWindowController>& w) {
        return w.isNull() || w.data() == controller;
    });
}

void EditorLauncher::showUnopenable(const QString& path, int repairablePages)
{
    // A file Repair recovers pages of is damaged, not something else named
    // .pdf: the message says so and offers Repair.
    const bool damaged = repairablePages > 0;
    const QString text = damaged ? Strings::format(Strings::openDamagedMessage(), QFileInfo(path).fileName())
                                 : Strings::toolsErrCannotOpen();
    QMessageBox box(QMessageBox::Warning, Strings::toolsErrTitle(), text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    QAbstractButton* repair = nullptr;
    if (damaged) {
        box.setInformativeText(Strings::format(Strings::openRepairRecovers(), repairablePages));
        repair = box.addButton(mnemonicSafe(Strings::savePagesLostRepair()), QMessageBox::ActionRole);
    }
    QAbstractButton* ok = box.addButton(mnemonicSafe(Strings::commonOK()), QMessageBox::AcceptRole);
    box.setDefaultButton(qobject_cast<QPushButton*>(ok));
    box.setEscapeButton(ok);
    box.exec();
    if (repair && box.clickedButton() == repair)
        repairFile(path);
}

void EditorLauncher::repairFile(const QString& path)
{
    ToolRunRequest request;
    request.work = [path](ToolRun& run) { return repairPDF(run, path, toolBaseName(path)); };
    QWidget* presenter = QApplication::activeWindow();
    auto* runner = new ToolRunController(this);
    runner->onFinished = [runner](const ToolResultFacts& facts) {
        runner->deleteLater();
        EditorWindowController* window =
            facts.outputs.isEmpty() ? nullptr : EditorLauncher::shared().open(facts.outputs.front());
        // What Repair could not keep is said over the repaired file.
        if (window && !facts.notes.isEmpty())
            QMessageBox::information(window, Strings::toolsDoneTitle(), facts.notes.join(QLatin1Char('\n')));
    };
    runner->onFailed = [runner](const QString& message) {
        runner->deleteLater();
        QMessageBox::warning(QApplication::activeWindow(), Strings::toolsErrTitle(), message);
    };
    runner->start(std::move(request), presenter);
    // With no window to cover (this message was the program's only one, a
    // file given on the command line), the progress shows on its own: a
    // window that refuses to close, so the program does not end with its
    // last window before the repaired file opens.
    if (!presenter && runner->progress())
        runner->progress()->present(nullptr);
}

void EditorLauncher::openWithPanel()
{
    const QStringList paths = QFileDialog::getOpenFileNames(
        nullptr, QString(), Paths::documentsFolder(), QStringLiteral("PDF (*.pdf *.PDF)"));
    for (const QString& path : paths)
        open(path);
}

std::optional<QString> EditorLauncher::newDocument()
{
    const auto path = BlankDocument::createBlankPDF(Paths::documentsFolder(), Strings::fbNewDocument());
    if (!path) {
        QApplication::beep();
        return std::nullopt;
    }
    open(*path);
    return path;
}

} // namespace davu
