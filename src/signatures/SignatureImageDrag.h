#pragma once

#include <QImage>
#include <QStringList>
#include <QUrl>

#include <functional>

class QMimeData;

namespace davu {

// File extensions accepted from a dragged file, compared in lower case.
const QStringList& signatureImageExtensions();

// Whether a drag offers a picture: any file with an accepted extension; with
// no files at all, image data.
bool canAcceptImageDrag(const QMimeData* data);

// Takes the first file with an accepted extension, else the image data.
// Returns whether the drop was taken.
bool acceptImageDrop(const QMimeData* data, const std::function<void(const QUrl&)>& onURL,
                     const std::function<void(const QImage&)>& onImage);

// The image data a drag or the clipboard holds (PNG, TIFF or any image type);
// null when there is none.
QImage imageFromMimeData(const QMimeData* data);

} // namespace davu
