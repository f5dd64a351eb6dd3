#include "editor/EditorWindowController.h"

#include "editor/EditorSaveController.h"
#include "editor/EditorViewController.h"
#include "editor/EditorDocumentLoader.h"
#include "platform/core/FileBookmarks.h"
#include "platform/pdf/PdfDocument.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QScreen>

namespace davu {

namespace {

// Qt lays out a hidden window's widgets only as it shows; this lays them out
// now, each before the widgets inside it.
void layOutHidden(QWidget* widget)
{
    if (QLayout* layout = widget->layout())
        layout->activate();
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            layOutHidden(child);
}

} // namespace

QSize EditorWindowController::initialSize(const QSize& availableScreenSize)
{
    const QSize screen = availableScreenSize.isEmpty()
        ? fallbackScreenSize
        : QSize(availableScreenSize.width() - 40, availableScreenSize.height() - 40);
    return screen.boundedTo(maximumInitialSize);
}

EditorWindowController::EditorWindowController(const QString& path, EditorDocumentOpener::Opened opened,
                                               std::optional<EditorLaunchAction> action, QWidget* parent)
    : QMainWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    m_editor = new EditorViewController(this);
    m_fileAccess = FileBookmarks::beginFileAccess(path);
    m_editor->loader().launchAction = std::move(action);

    m_editor->session().currentUserPassword = std::move(opened.password);
    m_editor->loader().setPendingDocument(std::move(opened.document));
    m_editor->setPdfFileURL(path);
    if (opened.file)
        m_editor->session().knownFile = StampedPath{path, *opened.file};
    setCentralWidget(m_editor);

    setWindowTitle(QFileInfo(path).fileName() + QStringLiteral("[*]")); // [*] shows the edited mark
    setWindowFilePath(path);
    const QScreen* screen = QGuiApplication::primaryScreen();
    resize(initialSize(screen ? screen->availableGeometry().size() : QSize()));
    setMinimumSize(minimumWindowSize);
    if (screen) {
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    // Laid out at its size before the document loads, though not shown yet:
    // page 1 is drawn once, at the scale it shows at, while the window is
    // finished and shown.
    layOutHidden(this);
    m_editor->loader().loadPendingDocument();
    connect(m_editor, &EditorViewController::editedChanged, this, &QWidget::setWindowModified);

    QPointer<EditorWindowController> self(this);
    m_terminateObserver = connect(qApp, &QCoreApplication::aboutToQuit, this, [self] {
        if (self)
            self->m_editor->saveController().saveOnQuit();
    });
}

EditorWindowController::~EditorWindowController()
{
    disconnect(m_terminateObserver);
}

void EditorWindowController::closeEvent(QCloseEvent* event)
{
    EditorSaveController& save = m_editor->saveController();
    if (!(m_quitting ? save.quitCheck() : save.closeCheck())) {
        event->ignore();
        return;
    }
    event->accept();
    windowWillClose();
}

void EditorWindowController::windowWillClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // Its edits were settled as it closed: the program's end saves nothing more of it.
    disconnect(m_terminateObserver);
    emit closed();
    // Nothing to stop on Linux: access never needed starting.
    m_fileAccess.clear();
}

} // namespace davu
