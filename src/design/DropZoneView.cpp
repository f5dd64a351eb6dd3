/*
 * Takes drags that carry local PDF files and hands their paths to onFiles. acceptedPDFURLs()
 * judges both the entering drag and the final drop. The drag events set m_targeted through
 * setTargeted(), refreshLook() turns that flag into a background and a dash colour, and
 * paintEvent() draws the border in that colour over the layer.
 */
#include "design/DropZoneView.h"

#include "design/DSPalette.h"
#include "design/Theme.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace davu {

namespace {
constexpr qreal dashWidth = 1.5;
constexpr qreal cornerRadius = 12;
} // namespace

DropZoneView::DropZoneView(QWidget* parent) : DSLayerView(parent)
{
    layer().setCornerRadius(cornerRadius);
    setAcceptDrops(true);
    ThemeCenter::shared().registerView(this, QStringLiteral("bg"),
                                       [](QWidget* v) { static_cast<DropZoneView*>(v)->refreshLook(); });
}

QStringList DropZoneView::acceptedPDFURLs(const QMimeData* data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        // The file name alone decides, in either case: "scan.PDF" passes, "scan.pdf.txt" does not.
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).suffix().toLower() == QLatin1String("pdf"))
            paths.append(url.toLocalFile());
    }
    return paths;
}

void DropZoneView::refreshLook()
{
    if (m_targeted) {
        layer().setBackgroundColor(resolvedCGColor(this, DSPalette::accentSoft()));
        m_dashColor = resolvedCGColor(this, DSPalette::accent());
    } else {
        layer().setBackgroundColor(resolvedCGColor(this, DSPalette::surface()));
        QColor dash = resolvedCGColor(this, DSPalette::textTertiary());
        // The fade scales the alpha the colour already has, so 0.8 becomes 0.44.
        dash.setAlphaF(dash.alphaF() * 0.55);
        m_dashColor = dash;
    }
    update();
}

void DropZoneView::setTargeted(bool targeted)
{
    m_targeted = targeted;
    refreshLook();
}

void DropZoneView::dragEnterEvent(QDragEnterEvent* event)
{
    // One PDF among other items is enough to accept the drag.
    if (acceptedPDFURLs(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setTargeted(true);
}

void DropZoneView::dragLeaveEvent(QDragLeaveEvent* event)
{
    setTargeted(false);
    DSLayerView::dragLeaveEvent(event);
}

void DropZoneView::dropEvent(QDropEvent* event)
{
    const QStringList paths = acceptedPDFURLs(event->mimeData());
    // Qt sends no leave event after a drop, so the highlight is cleared here, ahead of the early
    // return and the callback.
    setTargeted(false);
    if (paths.isEmpty()) {
        event->ignore();
        return;
    }
    // Reporting a copy tells the drag's source to keep its files, which it might remove after a
    // move.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (onFiles)
        onFiles(paths);
}

void DropZoneView::paintEvent(QPaintEvent* event)
{
    DSLayerView::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_dashColor, dashWidth);
    // Qt counts dash lengths in pen widths, hence the division: 6 / 1.5 = 4 widths drawn.
    pen.setDashPattern({6 / dashWidth, 5 / dashWidth}); // 6 points drawn, 5 apart
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so half of it, 0.75, comes off each side and off the
    // radius. The path's radius of 11.25 puts the stroke's outer edge on the layer's corner of 12.
    const qreal inset = dashWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius - inset,
                            cornerRadius - inset);
}

} // namespace davu
