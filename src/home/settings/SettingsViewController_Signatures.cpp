// The saved-signature grid of the settings page.
#include "home/settings/SettingsViewController.h"

#include "design/AdaptiveCardGrid.h"
#include "home/settings/AddSignatureTile.h"
#include "home/settings/SignatureTileView.h"
#include "model/ModelHelpers.h"
#include "platform/core/Settings.h"
#include "signatures/SignatureCaptureViewController.h"
#include "signatures/core/SavedSignature.h"
#include "signatures/core/SignatureRendering.h"
#include "strings/Strings.h"

#include <QLayout>
#include <QPainter>
#include <QPointer>

namespace davu {

namespace {

// Renders one saved signature into a transparent picture of 150 by 56 units. The pixel size
// follows the screen: a ratio of 2 allocates 300 by 112 pixels, while the drawing below still
// counts in units.
QImage thumbnailOf(const SavedSignature& entry, const QString& defaultInk, qreal ratio)
{
    // The entry's own ink wins over the settings default. An ink that is present but unreadable
    // goes straight to black, without trying the default.
    const QString inkHex = entry.inkHex.value_or(defaultInk);
    QColor ink = colorFromHex(inkHex).value_or(QColor(Qt::black));
    ink.setAlphaF(1);
    QImage image;
    if (entry.kind == SignatureKind::image) {
        // Without a path or a loadable file the image stays null and is still handed to the
        // drawing call.
        if (auto path = SavedSignature::imageFilePath(entry))
            image.load(*path);
    }
    QImage thumb(QSize(150, 56) * ratio, QImage::Format_ARGB32_Premultiplied);
    thumb.setDevicePixelRatio(ratio);
    thumb.fill(Qt::transparent);
    QPainter painter(&thumb);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves a margin of 4 units around the signature: 4 + 142 + 4 = 150 and 4 + 48 + 4 = 56.
    drawSavedSignature(&painter, entry, image, ink, QRectF(4, 4, 142, 48));
    return thumb;
}

} // namespace

void SettingsViewController::rebuildSignatureTiles()
{
    QLayout* host = m_signatureHost->layout();
    // takeAt hands over the layout item but not its widget. The widget is deleted later because a
    // rebuild can start inside a click on a tile that is being removed.
    while (QLayoutItem* item = host->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const QString defaultInk =
        Settings::shared().string(QStringLiteral("SignatureInkHex")).value_or(QStringLiteral("#1F2733"));
    std::vector<QWidget*> tiles;
    QPointer<SettingsViewController> weak(this);
    for (const SavedSignature& entry : SavedSignature::loadAll()) {
        tiles.push_back(new SignatureTileView(thumbnailOf(entry, defaultInk, devicePixelRatioF()), [weak, id = entry.id] {
            if (!weak)
                return;
            // No confirmation and no undo; the image file goes only when no
            // other saved signature names it.
            if (auto removed = SavedSignature::remove(id))
                SavedSignature::deleteImageFileIfUnused(removed->entry);
            weak->rebuildSignatureTiles();
        }));
    }
    tiles.push_back(new AddSignatureTile(Strings::stAddSignature(), [weak] {
        if (!weak)
            return;
        const auto rebuild = [weak] {
            if (weak)
                weak->rebuildSignatureTiles();
        };
        // An addSignature hook, when set, replaces the built-in sheet and receives the rebuild
        // call to refresh the grid.
        if (weak->addSignature) {
            weak->addSignature(rebuild);
            return;
        }
        auto* sheet = new SignatureCaptureViewController(true, weak.data());
        // The sheet is freed with deleteLater because this handler is stored in the sheet itself.
        sheet->onDismiss = [sheet, rebuild](int) {
            rebuild();
            sheet->deleteLater();
        };
        sheet->present(weak->window());
    }));
    auto* grid = new AdaptiveCardGrid(std::move(tiles));
    grid->fixedColumns = 3;
    grid->cardHeight = 78;
    host->addWidget(grid);
}

} // namespace davu
