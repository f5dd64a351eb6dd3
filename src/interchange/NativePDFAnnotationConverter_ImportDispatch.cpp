#include "interchange/NativePDFAnnotationConverter_Import.h"

#include <QHash>
#include <QMultiHash>
#include <QSet>

#include <cmath>
#include <map>

#include "interchange/AppearanceCoverage.h"
#include "interchange/AppearanceLookupScope.h"
#include "interchange/AppearanceProbes.h"
#include "interchange/NativeAnnotationMetadata.h"
#include "interchange/NativePopupMap.h"
#include "model/ModelHelpers.h"
#include "platform/core/Log.h"
#include "platform/pdf/PdfAnnotationRenderScope.h"
#include "platform/pdf/PdfListedSubtypes.h"
#include "platform/pdf/PdfObject.h"

namespace davu::NativePDFAnnotationConverter {
namespace {

const QSet<QString>& imageFallbackSubtypes()
{
    static const QSet<QString> set{QStringLiteral("Caret")};
    return set;
}

const QSet<QString>& ignoredSubtypes()
{
    static const QSet<QString> set{QStringLiteral("Popup"),  QStringLiteral("Link"),  QStringLiteral("Widget"),
                                   QStringLiteral("FileAttachment"), QStringLiteral("Sound"), QStringLiteral("Movie"),
                                   QStringLiteral("Screen")};
    return set;
}

struct FreeTextBorderInfo {
    QString colorHex;
    BorderStyle style = BorderStyle::solid;
    double width = 1;
    std::optional<double> opacity;
};

bool within(const QRectF& a, const QRectF& b, double tolerance)
{
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance
           && std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

std::optional<TextMarkupType> markupTypeOf(const QString& type)
{
    if (type == QLatin1String("Highlight"))
        return TextMarkupType::highlight;
    if (type == QLatin1String("Underline"))
        return TextMarkupType::underline;
    if (type == QLatin1String("StrikeOut"))
        return TextMarkupType::strikethrough;
    if (type == QLatin1String("Squiggly"))
        return TextMarkupType::squiggly;
    return std::nullopt;
}

QString trimmedSlashes(QString text)
{
    while (text.startsWith(u'/'))
        text.remove(0, 1);
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

// The intent as text, whether stored as a name or a string.
std::optional<QString> intentOf(const PdfAnnotation& annotation)
{
    const PdfObject it = PdfObject::annotationDictionary(annotation).get(u"IT");
    if (auto name = it.toName())
        return QLatin1Char('/') + *name;
    return it.toText();
}

std::optional<AnyAnnotation> fromImage(std::optional<ImageAnnotation> image)
{
    return image ? std::optional<AnyAnnotation>(AnyAnnotation(std::move(*image))) : std::nullopt;
}


// Huge but finite numbers in a file can still add up to infinities; such a
// model could not be drawn or stored, so the annotation stays as it is.
bool finiteModel(const AnyAnnotation& model)
{
    const QRectF b = model.bounds();
    return std::isfinite(b.x()) && std::isfinite(b.y()) && std::isfinite(b.width()) && std::isfinite(b.height())
           && std::isfinite(model.rotation()) && std::isfinite(model.opacity());
}

std::optional<AnyAnnotation> dispatch(const PdfAnnotation& annotation, int pageIndex, ImageStorageService* imageService,
                                      const PdfDocument& document, const PdfPage& page,
                                      std::optional<double> frameOpacity);

// The model of an annotation of `page`, the document's page at `pageIndex`;
// `frameOpacity`, the opacity a text box takes from its frame.
std::optional<AnyAnnotation> importOnPage(const PdfAnnotation& annotation, int pageIndex,
                                          ImageStorageService* imageService, const PdfDocument& document,
                                          const PdfPage& page, std::optional<double> frameOpacity = std::nullopt)
{
    std::optional<AnyAnnotation> model = dispatch(annotation, pageIndex, imageService, document, page, frameOpacity);
    if (model && !finiteModel(*model))
        return std::nullopt;
    return model;
}

} // namespace

std::optional<AnyAnnotation> importAnnotation(const PdfAnnotation& annotation, int pageIndex,
                                              ImageStorageService* imageService, const PdfDocument& document)
{
    const PdfPage page = document.isNull() ? annotation.page() : document.page(pageIndex);
    return importOnPage(annotation, pageIndex, imageService, document, page);
}

namespace {

std::optional<AnyAnnotation> dispatch(const PdfAnnotation& annotation, int pageIndex, ImageStorageService* imageService,
                                      const PdfDocument& document, const PdfPage& page,
                                      std::optional<double> frameOpacity)
{
    const QString type = annotation.type();
    if (type.isEmpty()) {
        davuLog("[PDFAnnotation]", "Skipping annotation with nil type");
        return std::nullopt;
    }
    if (type == QLatin1String("Ink")) {
        if (isRectangleFrameInk(annotation))
            if (auto image = importAsImage(annotation, pageIndex, imageService))
                return AnyAnnotation(*image);
        if (!page.isNull() && hasFilledAppearance(annotation, page))
            if (auto image = importAsImage(annotation, pageIndex, imageService))
                return AnyAnnotation(*image);
        if (auto ink = importInk(annotation, pageIndex))
            return AnyAnnotation(*ink);
        return std::nullopt;
    }
    if (type == QLatin1String("FreeText")) {
        const std::optional<QString> intent = intentOf(annotation);
        if (intent && trimmedSlashes(*intent) == QLatin1String("FreeTextCallout"))
            return AnyAnnotation(importCallout(annotation, pageIndex, page));
        return AnyAnnotation(importFreeText(annotation, pageIndex, page, frameOpacity));
    }
    if (type == QLatin1String("Square"))
        return AnyAnnotation(importShape(annotation, pageIndex,
                                         hasCloudyBorder(annotation) ? ShapeType::cloud : ShapeType::rectangle, page));
    if (type == QLatin1String("Circle"))
        return AnyAnnotation(importShape(annotation, pageIndex, ShapeType::circle, page));
    if (type == QLatin1String("Line")) {
        if (auto measure = importMeasurement(annotation, pageIndex))
            return AnyAnnotation(*measure);
        return AnyAnnotation(importLine(annotation, pageIndex));
    }
    if (type == QLatin1String("Text"))
        return AnyAnnotation(importStickyNote(annotation, pageIndex, page));
    if (type == QLatin1String("Stamp")) {
        if (auto chart = importChartStamp(annotation, pageIndex, imageService))
            return AnyAnnotation(*chart);
        return fromImage(importAsImage(annotation, pageIndex, imageService));
    }
    if (const auto markup = markupTypeOf(type))
        return AnyAnnotation(importTextMarkup(annotation, pageIndex, *markup, page));
    if (type == QLatin1String("Polygon") || type == QLatin1String("PolyLine")) {
        if (auto measure = importMeasurement(annotation, pageIndex))
            return AnyAnnotation(*measure);
        return importPolygon(annotation, pageIndex, type == QLatin1String("Polygon"), imageService);
    }
    if (type == QLatin1String("Link")) {
        if (isOwnLink(annotation))
            return AnyAnnotation(importLink(annotation, pageIndex, document));
        return std::nullopt;
    }
    if (imageFallbackSubtypes().contains(type))
        return fromImage(importAsImage(annotation, pageIndex, imageService));
    if (ignoredSubtypes().contains(type))
        return std::nullopt;
    davuLog("[PDFAnnotation]", "Skipping unsupported type: %s", qUtf8Printable(type));
    return std::nullopt;
}

// A text box's frame saved as its own Square: for each free text (by
// index), the first unclaimed frame-like square in /Annots order, as a walk
// of the page would find it.
struct PageFrames {
    std::map<int, int> frameOf; // free text index -> its frame's index
    QSet<int> claimed;
};

PageFrames framesOf(const QList<PdfAnnotation>& annotations)
{
    PageFrames out;
    // Frame candidates by a 2-point grid of their corner, so that each
    // text box looks at its neighbourhood instead of the whole page.
    QMultiHash<qint64, int> squares;
    const auto cell = [](double x, double y) {
        return (qint64(std::floor(x / 2)) << 32) ^ qint64(quint32(qint32(std::floor(y / 2))));
    };
    const auto usable = [](const QRectF& b) {
        return std::isfinite(b.x()) && std::isfinite(b.y()) && std::abs(b.x()) < 1e9 && std::abs(b.y()) < 1e9;
    };
    for (int s = 0; s < annotations.size(); ++s) {
        const QRectF b = annotations[s].bounds();
        if (annotations[s].type() == QLatin1String("Square") && usable(b))
            squares.insert(cell(b.x(), b.y()), s);
    }
    for (int f = 0; f < annotations.size() && !squares.isEmpty(); ++f) {
        if (annotations[f].type() != QLatin1String("FreeText"))
            continue;
        const QRectF fb = annotations[f].bounds();
        if (!usable(fb))
            continue;
        int chosen = -1;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const qint64 key = cell(fb.x() + 2 * dx, fb.y() + 2 * dy);
                for (auto it = squares.constFind(key); it != squares.constEnd() && it.key() == key; ++it) {
                    const int s = it.value();
                    if ((chosen >= 0 && s >= chosen) || out.claimed.contains(s) || annotations[s].interiorColor()
                        || !within(annotations[s].bounds(), fb, 1.5))
                        continue;
                    chosen = s;
                }
            }
        if (chosen < 0)
            continue;
        out.claimed.insert(chosen);
        out.frameOf[f] = chosen;
    }
    return out;
}

} // namespace

std::vector<ExtractedAnnotation> extractWithSources(const PdfDocument& document, ImageStorageService* imageService,
                                                    const AppearanceProbeSession::Options& probes,
                                                    const ReadTest& reads, const StopTest& stopped,
                                                    const PageTest& readsPage)
{
    std::vector<ExtractedAnnotation> result;
    const int pageCount = document.isNull() ? 0 : document.pageCount();
    // Pages without annotations have nothing to give, and looking each one up
    // would cost a long document most of its opening time.
    // An annotation object listed twice (on two pages sharing it, or twice on
    // one page) is read by no one: it stays in the document and is written
    // back where it was listed, instead of being doubled or taken off a page.
    // Appearances are probed per annotation: the page is loaded once for all of them.
    const PdfAnnotationRenderScope rendering(document);
    // Readers that look for another entry's appearance search a page once.
    const AppearanceLookupScope lookups;
    std::vector<std::pair<int, QList<PdfAnnotation>>> pages;
    std::vector<PdfPage> pageOf; // by slot in `pages`
    // A read of some pages counts the others' listings by number alone:
    // loading those pages, with all their annotations, would cost a read
    // in parts most of its time. A listed number that is an annotation here
    // is one on every page that lists it, so the counts are the same.
    QHash<int, int> listings = readsPage ? annotationReferenceCounts(document) : QHash<int, int>(); // number -> times
    for (const int i : document.pagesWithAnnotations()) {
        if (readsPage && !readsPage(i))
            continue;
        const PdfPage page = document.page(i);
        if (page.isNull())
            continue;
        QList<PdfAnnotation> annotations = page.annotations();
        if (!readsPage)
            for (const PdfAnnotation& a : annotations)
                ++listings[PdfObject::annotationDictionary(a).objectNumber()];
        if (reads)
            annotations.removeIf([&reads](const PdfAnnotation& a) { return !reads(a); });
        pages.emplace_back(i, std::move(annotations));
        pageOf.push_back(page);
    }
    // Room for every model at once: growing a list of large records step by
    // step would move each of them several times.
    size_t listed = 0;
    for (const auto& entry : pages)
        listed += size_t(entry.second.size());
    result.reserve(listed);
    // Text boxes' frames are found before anything is drawn: a box whose
    // frame its content shows at full alpha takes the frame's opacity, so
    // the box's own is neither drawn ahead nor asked.
    std::vector<PageFrames> frames;
    frames.reserve(pages.size());
    QSet<int> takesFrameOpacity; // object numbers
    for (const auto& [i, annotations] : pages) {
        frames.push_back(framesOf(annotations));
        for (const auto& [f, chosen] : frames.back().frameOf)
            if (const std::optional<AppearanceCoverage> frame = AppearanceCoverage::of(annotations[chosen]);
                frame && probes::fullMaxAlpha(*frame))
                takesFrameOpacity.insert(PdfObject::annotationDictionary(annotations[f]).objectNumber());
    }
    if (stopped && stopped())
        return result;
    AppearanceProbeSession probing;
    probing.drawAhead(document, pages, probes, takesFrameOpacity);
    for (size_t slot = 0; slot < pages.size(); ++slot) {
        if (stopped && stopped())
            return result;
        const auto& [i, annotations] = pages[slot];

        const auto& [frameOf, claimed] = frames[slot];
        std::map<int, FreeTextBorderInfo> borders; // by index of the free text
        for (const auto& [f, chosen] : frameOf) {
            const PdfAnnotation& square = annotations[chosen];
            const std::optional<NativeBorder> border = nativeBorder(square);
            FreeTextBorderInfo info;
            info.colorHex = colorHex(square, QStringLiteral("#000000"));
            info.style = borderStyleFromBorder(border);
            info.width = border ? border->lineWidth : 1;
            info.opacity = renderedMaxAlpha(square);
            borders[f] = info;
        }

        for (int x = 0; x < annotations.size(); ++x) {
            if (claimed.contains(x))
                continue;
            const PdfAnnotation& native = annotations[x];
            if (listings.value(PdfObject::annotationDictionary(native).objectNumber()) > 1)
                continue;
            const auto border = borders.find(x);
            const std::optional<double> frameOpacity = border != borders.end() ? border->second.opacity : std::nullopt;
            std::optional<AnyAnnotation> model =
                importOnPage(native, i, imageService, document, pageOf[slot], frameOpacity);
            if (!model)
                continue;
            const std::optional<qint64> flags = PdfObject::annotationDictionary(native).get(u"F").toInteger();
            if (flags && (*flags & 128))
                model->base().isLocked = true;
            applyCommonMetadata(native, *model);
            // The note's own popup: looking it up among every entry of the
            // page would cost a crowded page quadratic time.
            if (auto* note = model->as<StickyNoteAnnotation>(); note && native.type() == QLatin1String("Text")) {
                const NativePopupMap::Entry entry = NativePopupMap::entryOf(native);
                note->popupRect = entry.popupRect;
                if (entry.open == true || (!entry.open && entry.popupOpen == true))
                    note->popupOpen = true;
                else
                    note->popupOpen.reset();
            }
            if (auto* box = model->as<FreeTextAnnotation>()) {
                if (const auto found = borders.find(x); found != borders.end()) {
                    box->borderColor = found->second.colorHex;
                    box->borderStyle = found->second.style;
                    box->borderWidth = found->second.width;
                    if (found->second.opacity)
                        box->opacity = *found->second.opacity;
                }
            }
            // Made in its place: a model is large, and thousands are moved.
            ExtractedAnnotation& extracted = result.emplace_back(std::move(*model), native);
            if (const auto frame = frameOf.find(x); frame != frameOf.end() && extracted.model.is<FreeTextAnnotation>())
                extracted.folded.append(annotations[frame->second]);
        }
    }
    davuLog("[PDFAnnotation]", "Extracted %d annotations from PDF (%d pages)", int(result.size()), pageCount);
    return result;
}

std::function<bool(const PdfAnnotation&)> rebuiltTest(const std::vector<ExtractedAnnotation>& extracted)
{
    QSet<int> rebuilt; // object numbers: looked up once per annotation of the document
    for (const ExtractedAnnotation& e : extracted) {
        rebuilt.insert(PdfObject::annotationDictionary(e.source).objectNumber());
        for (const PdfAnnotation& folded : e.folded)
            rebuilt.insert(PdfObject::annotationDictionary(folded).objectNumber());
    }
    return [rebuilt](const PdfAnnotation& annotation) {
        return rebuilt.contains(PdfObject::annotationDictionary(annotation).objectNumber());
    };
}

std::vector<AnyAnnotation> extract(const PdfDocument& document, ImageStorageService* imageService)
{
    std::vector<AnyAnnotation> models;
    for (ExtractedAnnotation& e : extractWithSources(document, imageService))
        models.push_back(std::move(e.model));
    return models;
}

} // namespace davu::NativePDFAnnotationConverter
