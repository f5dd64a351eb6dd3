// Where the save meets services that are built beside it. Each is one small
// function so that the real service replaces it in one place.
#include "interchange/NativePDFAnnotationConverter.h"

#include <QFont>
#include <QTransform>

namespace davu::NativePDFAnnotationConverter {

std::optional<PdfAnnotation> makeMeasureVectorAnnotation(const MeasureAnnotation&, int)
{
    // The measurement annotation is not built yet: measurements stay in the
    // sidecar only.
    return std::nullopt;
}

std::optional<QByteArray> repairPopups(const QByteArray&)
{
    // Our platform layer links popups and parents by object itself; the
    // popup repair of written bytes plugs in here when it exists.
    return std::nullopt;
}

std::optional<QPainterPath> typedSignaturePath(const QString& text, const std::optional<QString>& fontId)
{
    // Until the signature fonts' own outlines are reachable here, typed
    // signatures are set in the installed handwriting face.
    (void)fontId;
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QFont font(QStringLiteral("Dancing Script"));
    font.setPointSizeF(48);
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    // Glyphs come y down; signatures are placed in page space, y up.
    path = QTransform::fromScale(1, -1).map(path);
    const QRectF box = path.boundingRect();
    if (box.width() <= 0.5 || box.height() <= 0.5)
        return std::nullopt;
    return QTransform::fromTranslate(-box.left(), -box.top()).map(path);
}

} // namespace davu::NativePDFAnnotationConverter
