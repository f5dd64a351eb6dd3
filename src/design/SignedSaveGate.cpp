/*
 * Runs the two modal questions around saving a signed file: what to do, and where a copy should
 * go. Both block until answered and only return the user's choice; no file is written here.
 */
#include "design/SignedSaveGate.h"

#include "design/SignedSaveAlertSheet.h"
#include "design/UniqueFileURL.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace davu {

int SignedSaveGate::askDecision(bool allowDiscard, QWidget* parent)
{
    SignedSaveAlertSheet sheet(allowDiscard);
    sheet.runModal(parent);
    // Read after the modal run ends; a sheet closed without an answer still holds decisionCancel.
    return sheet.decision();
}

std::optional<QString> SignedSaveGate::chooseCopyURL(const QString& documentPath, QWidget* parent)
{
    const QFileInfo info(documentPath);
    const QString folder = info.absolutePath();
    QFileDialog dialog(parent);
    // The non-native dialog: filters match case-insensitively and the
    // overwrite check is always ours.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf *.PDF *.Pdf)"));
    dialog.setDirectory(folder);
    // Set after the directory, so the proposed free name is selected in the document's own folder.
    dialog.selectFile(uniqueFileURL(documentPath, folder));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

} // namespace davu
