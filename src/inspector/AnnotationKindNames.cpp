/*
 * Maps an annotation to an icon id and a title through one switch in kindName(), so the two public
 * functions cannot disagree about its kind. The annotation type is tested first; shapes, text
 * markup and measurements then branch on their own subtype, and poly shapes on whether they are
 * closed. A value that matches no case ends at the generic pair on the last line of kindName().
 */
#include "inspector/AnnotationKindNames.h"

#include "strings/Strings.h"

namespace davu {

namespace {

struct KindName {
    const char* iconID;
    // Holds the catalog function rather than its text, so the string is fetched when a title is
    // asked for and icon lookups skip it.
    const QString& (*title)();
};

KindName kindName(const AnyAnnotation& a)
{
    switch (a.annotationType()) {
    case AnnotationType::ink: return {"pen", &Strings::annoInk};
    case AnnotationType::signature: return {"signature", &Strings::toolSignature};
    case AnnotationType::shape:
        // The cast relies on the type just tested. A circle, for example, gives the id circle with
        // shapeCircle() as its title. The inner switch has no default, so an unlisted shape leaves
        // through the break below.
        switch (a.as<ShapeAnnotation>()->shapeType) {
        case ShapeType::rectangle: return {"rectangle", &Strings::shapeRectangle};
        case ShapeType::circle: return {"circle", &Strings::shapeCircle};
        case ShapeType::line: return {"line", &Strings::shapeLine};
        case ShapeType::arrow: return {"arrow", &Strings::shapeArrow};
        case ShapeType::cloud: return {"cloud", &Strings::shapeCloud};
        case ShapeType::callout: return {"callout", &Strings::shapeCallout};
        }
        break;
    case AnnotationType::polyShape:
        // Both branches name KindName because a braced list cannot stand as an operand of the
        // conditional operator.
        return a.as<PolyShapeAnnotation>()->isClosed ? KindName{"polygon", &Strings::annoPolyClosed}
                                                     : KindName{"polyline", &Strings::annoPolyOpen};
    case AnnotationType::freeText: return {"text", &Strings::annoText};
    case AnnotationType::textMarkup:
        switch (a.as<TextMarkupAnnotation>()->markupType) {
        case TextMarkupType::highlight: return {"highlight", &Strings::markupHighlight};
        case TextMarkupType::underline: return {"underline", &Strings::markupUnderline};
        case TextMarkupType::strikethrough: return {"strikethrough", &Strings::markupStrikethrough};
        case TextMarkupType::squiggly: return {"squiggly", &Strings::markupSquiggly};
        }
        break;
    case AnnotationType::stickyNote: return {"note", &Strings::toolNote};
    case AnnotationType::image: return {"image", &Strings::toolImage};
    case AnnotationType::stamp: return {"stamp", &Strings::toolStamp};
    case AnnotationType::sticker: return {"sticker", &Strings::toolSticker};
    case AnnotationType::audio: return {"voice", &Strings::toolVoice};
    case AnnotationType::fileAttach: return {"attach", &Strings::toolAttach};
    case AnnotationType::link: return {"link", &Strings::toolLink};
    case AnnotationType::redact: return {"redact", &Strings::toolRedact};
    case AnnotationType::measure:
        switch (a.as<MeasureAnnotation>()->kind) {
        case MeasureKind::distance: return {"measure-distance", &Strings::toolMeasureDistance};
        case MeasureKind::perimeter: return {"measure-perimeter", &Strings::toolMeasurePerimeter};
        case MeasureKind::area: return {"measure-area", &Strings::toolMeasureArea};
        case MeasureKind::angle: return {"measure-angle", &Strings::toolMeasureAngle};
        }
        break;
    case AnnotationType::chart: return {"chart", &Strings::toolChart};
    }
    return {"select", &Strings::annoAnnotation};
}

} // namespace

QString annotationIconID(const AnyAnnotation& annotation)
{
    return QString::fromLatin1(kindName(annotation).iconID);
}

QString annotationDisplayTitle(const AnyAnnotation& annotation)
{
    return kindName(annotation).title();
}

} // namespace davu
