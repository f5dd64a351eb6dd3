/*
 * Connects one long-lived colour dialog to whichever picker is active. Opening replaces the picker
 * and connects the dialog's colour signal to it; each change is then turned into a hex string and
 * given to onPick. Closing hides the dialog but keeps it for the next opening.
 */
#include "signatures/SigCustomInkPicker.h"

#include "model/ModelHelpers.h"
#include "strings/Strings.h"

#include <QColorDialog>

#include <memory>

namespace davu {
namespace {

std::unique_ptr<SigCustomInkPicker>& activePicker()
{
    static std::unique_ptr<SigCustomInkPicker> picker;
    return picker;
}

QPointer<QColorDialog>& sharedPanel()
{
    // A QPointer turns null if the dialog is deleted elsewhere, and panel() then builds a new one.
    static QPointer<QColorDialog> dialog;
    return dialog;
}

} // namespace

QColorDialog* SigCustomInkPicker::panel()
{
    QPointer<QColorDialog>& dialog = sharedPanel();
    if (!dialog) {
        dialog = new QColorDialog();
        // Closing the window only hides the dialog, so it can be shown again.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        dialog->setOption(QColorDialog::ShowAlphaChannel, false);
        dialog->setOption(QColorDialog::NoButtons, true);
        dialog->setOption(QColorDialog::DontUseNativeDialog, true);
        dialog->setModal(false);
    }
    return dialog;
}

SigCustomInkPicker* SigCustomInkPicker::active()
{
    return activePicker().get();
}

void SigCustomInkPicker::open(const QString& startHex, std::function<void(const QString&)> onPick)
{
    QColorDialog* dialog = panel();
    // Disconnect the earlier picker before the start colour is set, so it hears nothing.
    QObject::disconnect(dialog, &QColorDialog::currentColorChanged, nullptr, nullptr);
    auto picker = std::make_unique<SigCustomInkPicker>();
    picker->onPick = std::move(onPick);
    // Destroys the previous picker, if there was one.
    activePicker() = std::move(picker);
    // Set before the connection below, so the starting ink is not reported as a pick.
    dialog->setCurrentColor(colorFromHex(startHex).value_or(QColor(Qt::black)));
    dialog->setWindowTitle(Strings::signatureInkCustom());
    SigCustomInkPicker* raw = activePicker().get();
    // With raw as the context object, Qt drops the connection when the picker is destroyed, and
    // the lambda cannot run on a dead pointer.
    QObject::connect(dialog, &QColorDialog::currentColorChanged, raw,
                     [raw](const QColor& c) { raw->colorChanged(c); });
    dialog->show();
    dialog->raise();
}

void SigCustomInkPicker::close()
{
    if (!activePicker())
        return;
    // Reads the pointer directly, because panel() would create a dialog just to hide it.
    if (QColorDialog* dialog = sharedPanel()) {
        QObject::disconnect(dialog, &QColorDialog::currentColorChanged, nullptr, nullptr);
        dialog->hide();
    }
    activePicker().reset();
}

void SigCustomInkPicker::colorChanged(const QColor& color)
{
    // A colour without a hex form is dropped silently.
    if (const auto hex = hexString(color); hex && onPick)
        onPick(*hex);
}

} // namespace davu
