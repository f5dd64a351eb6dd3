#pragma once
// The shared frame of the watermark, page-number, header-and-footer and
// background engines: draws one overlay page per input page and merges it
// into the input file by an incremental update, so the file's text, links,
// forms and outline stay as they were. Where that cannot be done (encrypted
// input, a file the raw layer cannot merge into), every page is redrawn into
// a new PDF with the overlay above or under it. A damaged file takes the
// overlay on the pages that can be read, by an update of the file that
// keeps the others as it holds them.

#include "doctools/ToolEngineError.h"

#include <QByteArray>
#include <QColor>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;

namespace davu {

class PdfDocument;
class ToolRun;

// Draws the overlay of page `pageIndex` into its upright, as-displayed box of
// `box` points: the painter's origin is the box's top-left corner, y down.
using OverlayDrawing = std::function<void(QPainter& painter, const QSizeF& box, int pageIndex)>;

struct OverlayTarget {
    QString sourcePath;        // the input's file, read (never written) for the merge
    QString outputBaseName;    // the output is published as this + ".pdf"
    bool below = false;        // true: under the page content (background)
    QByteArray artifactProperties;
    // The drawing depends on the box only, not on the page index: pages of
    // one size share one recorded overlay (drawn once, merged once).
    bool samePerBox = false;
};

enum class OverlayPath { merged, redrawn };

// Stages one output; reports (i + 1) × 0.8 / n per overlay page then 1.0 on
// the merge path, (i + 1) / n on the redraw path.
ToolResult<OverlayPath> runOverlayEngine(ToolRun& run, const PdfDocument& document, const OverlayTarget& target,
                                         const OverlayDrawing& draw);

struct WatermarkStyle {
    QString text;
    QColor color = Qt::gray;
    double opacity = 0.3;
    double fontSize = 48;
    bool tiled = true;
};

enum class PageNumberStyle { plain = 0, ofTotal = 1, pageWord = 2 };

// The label of page `number`: "7", "7 / 12" or the catalog's "Page 7".
QString pageNumberText(int number, int total, PageNumberStyle style);

// The drawing steps, exposed so that tests can look at what they draw.
void drawOverlayText(QPainter& painter, const WatermarkStyle& style, const QSizeF& box);
void drawPageNumber(QPainter& painter, const QSizeF& box, int pageIndex, PageNumberStyle style, double fontSize,
                    int total, int position);
void drawHeaderFooterText(QPainter& painter, int alignment, const QString& header, const QString& footer,
                          const QSizeF& box, double fontSize);

ToolResult<OverlayPath> addWatermark(ToolRun& run, const PdfDocument& document, const OverlayTarget& target,
                                     const WatermarkStyle& style);
ToolResult<OverlayPath> addPageNumbers(ToolRun& run, const PdfDocument& document, const OverlayTarget& target,
                                       PageNumberStyle style, double fontSize, int total, int position);
ToolResult<OverlayPath> addHeaderFooter(ToolRun& run, const PdfDocument& document, const OverlayTarget& target,
                                        int alignment, double fontSize, const QString& header, const QString& footer);
ToolResult<OverlayPath> addBackgroundColor(ToolRun& run, const PdfDocument& document, const OverlayTarget& target,
                                           const QColor& color);

// The artifact properties each tool marks its overlay with.
QByteArray watermarkArtifactProperties();
QByteArray pageNumberArtifactProperties(int position);
QByteArray headerFooterArtifactProperties();
QByteArray backgroundArtifactProperties();

} // namespace davu
