// Text boxes, notes, text markup and links as native annotations.
#include "interchange/NativePDFAnnotationConverter.h"

#include "interchange/NativeAnnotationFamily.h"
#include "interchange/NoteIconAnnotation.h"
#include "interchange/PrivateKeys.h"
#include "interchange/RotatedFreeTextAnnotation.h"
#include "interchange/TextMarkupVectorAnnotation.h"
#include "platform/pdf/PdfPage.h"

#include <QPainter>

namespace davu::NativePDFAnnotationConverter {

std::optional<PdfAnnotation> exportFreeText(const FreeTextAnnotation& box)
{
    // Every box carries its own drawing, also an unrotated opaque one sized
    // to its text: without one, other readers draw a box of their own
    // making, framed in black, that the editor never shows.
    PdfAnnotation a = RotatedFreeTextAnnotation(box).annotation();
    return a.isNull() ? std::nullopt : std::optional<PdfAnnotation>(a);
}

std::optional<PdfAnnotation> exportStickyNote(const StickyNoteAnnotation& note)
{
    const QColor color = withOpacity(mainColor(note.color, NativeColors::yellow), note.opacity);
    NoteIconAnnotation glyph;
    glyph.icon = note.iconType;
    glyph.iconColor = color;
    PdfAnnotation a = glyph.annotation(note.bounds);
    if (a.isNull())
        return std::nullopt;
    a.setContents(note.text);
    a.setColor(color);
    QString name = QStringLiteral("/Note");
    if (note.iconType == NoteIconType::comment)
        name = QStringLiteral("/Comment");
    else if (note.iconType == NoteIconType::key)
        name = QStringLiteral("/Key");
    else if (note.iconType == NoteIconType::help || note.iconType == NoteIconType::info)
        name = QStringLiteral("/Help");
    a.setValue(QStringLiteral("/Name"), name);
    a.setValue(PrivateKeys::noteIcon, rawValue(note.iconType));
    return a;
}

std::optional<PdfAnnotation> exportTextMarkup(const TextMarkupAnnotation& markup)
{
    const bool line = markup.markupType == TextMarkupType::underline
                      || markup.markupType == TextMarkupType::strikethrough;
    if (!line || markup.opacity < 0.999) {
        PdfAnnotation a = TextMarkupVectorAnnotation(markup).annotation();
        return a.isNull() ? std::nullopt : std::optional<PdfAnnotation>(a);
    }
    const QString subtype = markup.markupType == TextMarkupType::underline ? QStringLiteral("Underline")
                                                                           : QStringLiteral("StrikeOut");
    PdfAnnotation a = PdfAnnotation::create(subtype, markup.bounds);
    if (a.isNull())
        return std::nullopt;
    a.setColor(mainColor(markup.color, NativeColors::systemYellow));
    a.setBorderWidth(1);
    QList<QPointF> points;
    const QPointF o = a.bounds().topLeft();
    for (const QRectF& q : markup.quads)
        for (const QPointF& p : quadPointsOf(q, markup.foot))
            points << p - o;
    a.setQuadrilateralPoints(points);
    return a;
}

std::optional<PdfAnnotation> exportLink(const LinkAnnotation& link, const PdfDocument& document)
{
    // Its border as an appearance too, which is how readers that draw link
    // appearances show it.
    const QColor color = mainColor(link.color, NativeColors::systemBlue);
    const QRectF r = link.bounds;
    PdfAnnotation a = createDrawnAnnotation(QStringLiteral("Link"), r, [color, r](QPainter& p) {
        p.setPen(strokePen(color, 1, {}));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
    });
    if (a.isNull())
        return std::nullopt;
    if (link.linkType == LinkType::url) {
        if (const std::optional<QUrl> url = link.normalizedURL())
            a.setUrl(*url);
    }
    // A page target names a page object of the document, so it is set once
    // the link is on a page there (applyLinkDestination).
    (void)document;
    a.setBorderWidth(1);
    a.setColor(color);
    a.setValue(PrivateKeys::link, QStringLiteral("1"));
    return a;
}

bool applyLinkDestination(const LinkAnnotation& link, PdfAnnotation& annotation, const PdfDocument& document)
{
    if (link.linkType != LinkType::page || !link.targetPageIndex || document.isNull() || *link.targetPageIndex < 0
        || *link.targetPageIndex >= document.pageCount())
        return false;
    const PdfPage target = document.page(int(*link.targetPageIndex));
    if (target.isNull())
        return false;
    // Its top-left corner, also on pages whose media box does not start at 0.
    const QRectF box = target.mediaBox();
    return annotation.setDestination(target, QPointF(box.left(), box.bottom())).ok();
}

} // namespace davu::NativePDFAnnotationConverter
