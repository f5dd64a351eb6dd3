#include "interchange/ReadersLook.h"

#include "interchange/NativeOriginals.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "interchange/NormalAppearance.h"
#include "interchange/ShownPlacement.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"

#include <cmath>

namespace davu::ReadersLook {

namespace {

// Poppler's icon for a note without a drawing, across and down the page as
// shown from the rectangle's top-left corner, whatever the rectangle's size.
constexpr double readersIconSide = 24;

bool sameSize(const QRectF& a, const QRectF& b)
{
    return std::abs(a.width() - b.width()) < 0.01 && std::abs(a.height() - b.height()) < 0.01;
}

bool sameFrame(const FreeTextAnnotation& a, const FreeTextAnnotation& b)
{
    return a.borderColor == b.borderColor && a.borderWidth == b.borderWidth && a.borderStyle == b.borderStyle;
}

} // namespace

std::optional<AnyAnnotation> of(const NativeOriginal& original)
{
    const PdfAnnotation& source = original.source;
    if (source.isNull() || !normalAppearance(source).isNull())
        return std::nullopt;
    AnyAnnotation look = original.asRead;
    if (look.is<StickyNoteAnnotation>() && source.type() == QLatin1String("Text")) {
        look.base().bounds =
            ShownPlacement::uprightFromCorner(source.bounds(), QSizeF(readersIconSide, readersIconSide), source.page());
    } else if (TextMarkupAnnotation* markup = look.as<TextMarkupAnnotation>()) {
        // Full strength where /CA does not say otherwise: it multiplies with
        // the page, so the words under it stay readable.
        if (markup->markupType != TextMarkupType::highlight || NativePDFAnnotationConverter::numberValue(source, u"CA"))
            return std::nullopt;
        markup->opacity = 1;
    } else if (FreeTextAnnotation* box = look.as<FreeTextAnnotation>(); box && source.type() == QLatin1String("FreeText")) {
        // Framed one point wide where neither /BS nor /Border says otherwise;
        // a frame saved beside the box stands for readers' own.
        if (!original.folded.isEmpty())
            return std::nullopt;
        const std::optional<NativePDFAnnotationConverter::NativeBorder> border =
            NativePDFAnnotationConverter::nativeBorder(source);
        const double width = border ? border->lineWidth : 1;
        if (!(width > 0))
            return std::nullopt;
        box->borderWidth = width;
        box->borderColor = box->color;
    } else {
        return std::nullopt;
    }
    if (look == original.asRead)
        return std::nullopt;
    return look;
}

AnyAnnotation follow(const AnyAnnotation& model, const ReadersDrawing& look)
{
    AnyAnnotation shown = model;
    if (shown.annotationType() != look.asRead.annotationType())
        return shown;
    if (shown.is<StickyNoteAnnotation>()) {
        // Readers' icon goes where the user moves the note; a resized note
        // shows at the size the user gave it.
        const QRectF& read = look.asRead.bounds();
        if (sameSize(model.bounds(), read))
            shown.base().bounds = look.drawn.bounds().translated(model.bounds().center() - read.center());
    } else if (shown.is<TextMarkupAnnotation>()) {
        if (model.opacity() == look.asRead.opacity())
            shown.base().opacity = look.drawn.opacity();
    } else if (FreeTextAnnotation* box = shown.as<FreeTextAnnotation>()) {
        const FreeTextAnnotation* read = look.asRead.as<FreeTextAnnotation>();
        const FreeTextAnnotation* drawn = look.drawn.as<FreeTextAnnotation>();
        if (read && drawn && sameFrame(*box, *read)) {
            box->borderWidth = drawn->borderWidth;
            box->borderStyle = drawn->borderStyle;
            // In the text's colour, also after the user chose another.
            box->borderColor = drawn->borderColor ? std::optional<QString>(box->color) : std::nullopt;
        }
    }
    return shown;
}

std::optional<AnyAnnotation> drawn(const AnyAnnotation& model, const AnnotationShowing& showing)
{
    const auto it = showing.drawnByReaders.constFind(model.id());
    if (it == showing.drawnByReaders.constEnd())
        return std::nullopt;
    return follow(model, *it);
}

std::vector<AnyAnnotation> shown(std::vector<AnyAnnotation> models, const AnnotationShowing& showing)
{
    std::erase_if(models, [&showing](const AnyAnnotation& a) { return !showing.shows(a.id()); });
    for (AnyAnnotation& model : models)
        if (std::optional<AnyAnnotation> look = drawn(model, showing))
            model = std::move(*look);
    return models;
}

AnyAnnotation written(const AnyAnnotation& model, const NativeOriginal* original)
{
    if (!original)
        return model;
    if (!original->readersLook)
        return model;
    AnyAnnotation out = follow(model, {original->asRead, *original->readersLook});
    out.base().bounds = model.bounds();
    return out;
}

} // namespace davu::ReadersLook
