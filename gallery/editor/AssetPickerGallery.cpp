// The stamp and sticker picker: stamps in two styles and searched, stickers
// whole, scrolled to a later group, and searched with no match; light and dark.
#include "EditorGalleryLook.h"

#include "editor/sheets/AssetPickerViewController.h"

#include <memory>

using namespace davu;

namespace {

void pickerGalleryShoot(AssetPickerViewController& picker, const QString& name, const QDir& out)
{
    QWidget* view = picker.view();
    view->resize(view->sizeHint().expandedTo(QSize(int(picker.sheetWidth()), 560)));
    gallery::shootLightAndDark(view, name, out);
}

} // namespace

DAVU_GALLERY(AssetPicker)
{
    {
        std::unique_ptr<AssetPickerViewController> stamps(AssetPickerViewController::makeStampPicker());
        pickerGalleryShoot(*stamps, "stamp-picker", out);
        stamps->selectStyle(1);
        pickerGalleryShoot(*stamps, "stamp-picker-second-style", out);
        stamps->setSearchText(QStringLiteral("appro"));
        pickerGalleryShoot(*stamps, "stamp-picker-search", out);
    }
    {
        std::unique_ptr<AssetPickerViewController> stickers(AssetPickerViewController::makeStickerPicker());
        pickerGalleryShoot(*stickers, "sticker-picker", out);
        stickers->selectGroup(int(stickers->groups().size()) - 1);
        pickerGalleryShoot(*stickers, "sticker-picker-last-group", out);
        stickers->setSearchText(QStringLiteral("zzzz"));
        pickerGalleryShoot(*stickers, "sticker-picker-no-match", out);
    }
}
