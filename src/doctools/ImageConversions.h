#pragma once
// The image side of the document tools: page images, images to PDF,
// greyscale and inverted copies, rasterized copies, blank-page detection.

#include "doctools/ToolEngineError.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QStringList>

namespace davu {

class PdfDocument;
class PdfPage;
class ToolRun;

enum class RecolorMode { none = 0, grayscale = 1, invert = 2 };
RecolorMode recolorModeFromIndex(int index); // 0 none, 1 grayscale, anything else invert

enum class ImagePageSize { fitImage = 0, a4Portrait = 1, a4Landscape = 2 };
ImagePageSize imagePageSizeFromIndex(int index); // anything but 0 and 1 is A4 landscape

enum class PageImageFormat { png, jpeg };

// The page upright on white at `scale` pixels per point (annotations drawn);
// a null image when it cannot be drawn.
QImage renderPageImage(const PdfPage& page, double scale);
// The same image of `image` turned grey or inverted (alpha kept); the image
// itself for none.
ToolResult<QImage> recolorImage(RecolorMode mode, const QImage& image);

// The size in points a picture file stands for: its pixels at its stored
// density, or one point per pixel when it stores none.
QSizeF imagePointSize(const QImage& image);
// One page per readable image file, in order. Unreadable files are left out
// and named in a note of the run; when none can be read the run fails with
// a message naming them, and nothing is made.
ToolStatus buildPDFFromImages(ToolRun& run, const QStringList& imagePaths, const QString& baseName, ImagePageSize mode);
// Where an image of `imageSize` points goes on its page, and the page's size.
struct ImagePlacement {
    QSizeF page;
    QRectF image; // page space, y up
};
ImagePlacement placeImage(const QSizeF& imageSize, ImagePageSize mode);

// One file per page index into a new folder "<base> – images": "Page 001.png"…
ToolStatus exportPageImages(ToolRun& run, const PdfDocument& document, const QString& baseName,
                            const QList<int>& indexes, PageImageFormat format, double jpegQuality, double scale);
// Every page rendered (at 2 × for recolouring), recoloured and placed as a JPEG
// filling a page of its upright size.
ToolStatus recolorPDF(ToolRun& run, const PdfDocument& document, const QString& baseName, RecolorMode mode,
                      const QString& suffix);
ToolStatus rasterizePDF(ToolRun& run, const PdfDocument& document, const QString& baseName, double scale);

// Fewer than 0.3 % of a small grey thumbnail's pixels darker than 230.
bool isBlankPage(const PdfPage& page);
// The share of ink in a grey image, by the same rule (tests and callers).
double inkShare(const QImage& gray);
ToolStatus dropBlankPages(ToolRun& run, const PdfDocument& document, const QString& baseName);

// Margins as fractions of the page as displayed; every page's crop box trimmed.
struct CropMargins {
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
};
ToolStatus cropPages(ToolRun& run, PdfDocument& document, const QString& baseName, const CropMargins& margins);

} // namespace davu
