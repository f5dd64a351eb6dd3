// Saving, closing and printing, through the save controller.
#include "editor/EditorViewController.h"
#include "editor/EditorDocumentLoader.h"

#include "editor/EditorSaveController.h"
#include "interchange/SaveErrorText.h"
#include "strings/Strings.h"

#include <QFileInfo>
#include <QMessageBox>

namespace davu {

void EditorViewController::saveCommand()
{
    m_loader->completeLoad();
    m_save->saveCommand();
}

bool EditorViewController::saveInPlace()
{
    m_loader->completeLoad();
    return m_save->saveInPlace().ok();
}

bool EditorViewController::closeCheck()
{
    if (m_hasEdits)
        m_loader->completeLoad();
    return m_save->confirmClose();
}

void EditorViewController::saveOnQuit()
{
    if (!m_hasEdits)
        return;
    m_loader->completeLoad();
    // Quitting never asks: a signed document not yet decided keeps its file
    // and gets its sidecar alone.
    if (m_session.signedSaveState == SignedSaveState::undecided)
        m_save->saveSidecarOnly();
    else
        m_save->saveInPlace();
}

void EditorViewController::printDocument()
{
    m_loader->completeLoad();
    const SaveStatus printed = m_save->printDocument(window());
    if (printed.ok())
        return;
    QMessageBox box(QMessageBox::Information, Strings::menuPrint(), Strings::printFailed(), QMessageBox::Ok, window());
    box.setInformativeText(saveErrorText(printed.error().reason));
    box.setDetailedText(printed.error().detail);
    box.exec();
}

void EditorViewController::adoptFileURL(const QString& path)
{
    setPdfFileURL(path);
    if (QWidget* top = window(); top && top != this) {
        top->setWindowTitle(QFileInfo(path).fileName() + QStringLiteral("[*]"));
        top->setWindowFilePath(path);
    }
}

} // namespace davu
