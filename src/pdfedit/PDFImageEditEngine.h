#pragma once

#include "pdfraw/ContentOperation.h"
#include "pdfraw/PDFRawError.h"
#include "pdfraw/PDFRawFile.h"
#include "platform/core/Result.h"

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace davu {

class PdfDocument;

// An edit the in-page image editor commits. Frames are in the page's default
// user space, in points, like LocatedImage::rect.
struct PageImageEditAction {
    struct Transform {
        QRectF frame;
    };
    struct Replace {
        QByteArray jpegData;   // RGB JPEG
        QByteArray alphaMask;  // one byte per pixel, top row first; empty for none
        int pixelWidth = 0;
        int pixelHeight = 0;
        QRectF frame;
    };
    struct Delete {};
    std::variant<Transform, Replace, Delete> kind;
};

// Finds the images a page draws and moves, resizes, replaces or deletes one
// of them by appending one incremental update; the old bytes stay as they
// are. Keeps no state between calls; safe on any thread.
class PDFImageEditEngine {
public:
    struct LocatedImage {
        QString name;               // resource name of the Do, without "/"
        int64_t objNum = 0;         // the image XObject
        QRectF rect;                // bounding box of the drawn unit square, page space
        int pixelWidth = 0;
        int pixelHeight = 0;
        ContentOperation::Range doRange; // in the decoded content that holds the Do
        QStringList path;           // Form names passed through (at most one)
        std::optional<int64_t> formObjNum;
        // The matrix in force at the Do, taking the unit square to page
        // space: a move keeps its flips, so the picture is not mirrored.
        QTransform placement;
        bool operator==(const LocatedImage&) const = default;
    };

    enum class EngineError { pageNotFound, imageNotFound, cgOpenFailed };
    using Error = std::variant<EngineError, PDFRawError>;
    static QString description(const Error& error);

    static Result<std::vector<LocatedImage>, Error> locateImages(int pageIndex, const QByteArray& data);
    // For callers that already hold both readings of the same bytes.
    static Result<std::vector<LocatedImage>, Error> locateImages(int pageIndex, const PDFRawFile& file,
                                                                 const PdfDocument& document);
    // `name` and `rect` are those of an image located earlier; returns the
    // whole new file.
    static Result<QByteArray, Error> apply(const PageImageEditAction& action, const QString& name, const QRectF& rect,
                                           int pageIndex, const QByteArray& data);

    // The located image nearest the given one (same name preferred), within
    // max(8, half the rectangle's diagonal) of its centre.
    static std::optional<LocatedImage> bestMatch(const std::vector<LocatedImage>& images, const QString& name,
                                                 const QRectF& rect);

    PDFImageEditEngine() = delete;
};

} // namespace davu
