/*
 * Recognizes the text of a page by rendering it to a bitmap and running a text recognizer on it,
 * and answers questions about whether a page needs this. requestPage() replies from the cache or
 * queues the work, whose callback stores the result and then calls the completion. An epoch
 * counter, raised by invalidateAll(), marks running work as outdated. The recognition itself is
 * static and uses no member state, so it can run on the queue.
 */
#include "pagetext/PageOCRService.h"

#include "platform/core/Log.h"
#include "platform/core/SerialQueue.h"
#include "platform/ocr/TextRecognizer.h"
#include "platform/pdf/PdfObject.h"

#include <algorithm>
#include <cmath>

namespace davu {

PageOCRService::PageOCRService(QObject* parent)
    : QObject(parent)
    , m_queue(std::make_unique<SerialQueue>(QStringLiteral("davuror.ocr")))
    , m_recognizer([](const PdfPage& page) { return recognize(page); })
{
}

// Defined here because the header only declares SerialQueue, and unique_ptr needs the full type to
// delete it.
PageOCRService::~PageOCRService() = default;

void PageOCRService::setRecognizer(std::function<std::optional<PageResult>(const PdfPage&)> recognizer)
{
    m_recognizer = std::move(recognizer);
}

// A result of another generation counts as a miss, but stays in the cache until it is replaced,
// evicted or invalidated.
std::optional<PageOCRService::PageResult> PageOCRService::cachedResult(int pageIndex, int generation) const
{
    auto it = m_cache.find(pageIndex);
    if (it == m_cache.end() || it->second.first != generation)
        return std::nullopt;
    return it->second.second;
}

void PageOCRService::store(int pageIndex, int generation, PageResult result)
{
    m_cache[pageIndex] = {generation, std::move(result)};
    // Storing a page again moves it to the back, while reading it does not. With room for four,
    // storing 1, 2, 3, 4, 1, 5 evicts 2 and leaves 3, 4, 1, 5. Both containers must hold the same
    // pages.
    std::erase(m_cacheOrder, pageIndex);
    m_cacheOrder.push_back(pageIndex);
    while (m_cacheOrder.size() > size_t(maxCachedPages)) {
        m_cache.erase(m_cacheOrder.front());
        m_cacheOrder.erase(m_cacheOrder.begin());
    }
}

void PageOCRService::requestPage(const PdfPage& page, int pageIndex, int generation, Completion completion)
{
    if (auto cached = cachedResult(pageIndex, generation)) {
        completion(std::move(cached));
        return;
    }
    if (m_inFlight.count(pageIndex))
        return;
    m_inFlight.insert(pageIndex);
    const int epoch = m_epoch;
    // Copied so that the worker does not touch the member, which setRecognizer() may replace
    // meanwhile.
    auto recognizer = m_recognizer;
    m_queue->async(
        this, [page, recognizer]() { return recognizer(page); },
        [this, pageIndex, epoch, generation, completion = std::move(completion)](std::optional<PageResult> result) {
            m_inFlight.erase(pageIndex);
            // The result predates an invalidateAll(), so it is not stored, but the caller still
            // gets its completion, without a result.
            if (epoch != m_epoch) {
                completion(std::nullopt);
                return;
            }
            // Failures are not cached, so a later request tries the page again.
            if (result)
                store(pageIndex, generation, *result);
            completion(std::move(result));
        });
}

void PageOCRService::invalidateAll()
{
    ++m_epoch;
    m_inFlight.clear();
    m_cache.clear();
    m_cacheOrder.clear();
}

// An A4 page of 595 x 842 points gets 300/72, about 4.17, and is 3508 pixels high. A side of 2000
// points would exceed the limit and gets 2.048. The crop must not be empty; recognize() checks
// that first.
double PageOCRService::renderScale(const QRectF& crop)
{
    return std::min(4096.0 / std::max(crop.width(), crop.height()), 300.0 / 72.0);
}

std::optional<PageOCRService::PageResult> PageOCRService::recognize(const PdfPage& page)
{
    if (page.isNull())
        return std::nullopt;
    const QRectF crop = page.cropBox();
    if (crop.width() <= 1.0 || crop.height() <= 1.0)
        return std::nullopt;
    const double scale = renderScale(crop);
    PdfRenderOptions options;
    // Keeps text in annotations from being recognized as part of the page.
    options.annotations = false;
    auto rendered = page.render(QRectF(), scale, options);
    if (!rendered.ok() || rendered.value().isNull())
        return std::nullopt;
    const QSizeF display = page.displaySize(PdfBox::Crop);
    // The bitmap is truncated to whole pixels, as the scale promises.
    const int w = std::max(1, int(display.width() * scale));
    const int h = std::max(1, int(display.height() * scale));
    QImage image = rendered.value().convertToFormat(QImage::Format_RGB888);
    // Recognized boxes are fractions of the image, so its size must match the display size times
    // the scale. A width of 2480.4 pixels rendered as 2481 is cut to 2480.
    if (image.width() != w || image.height() != h)
        image = image.copy(0, 0, w, h);

    TextRecognizer::Options request;
    request.languages = recognitionLanguages();
    request.pixelsPerInch = scale * 72;
    QString error;
    auto lines = TextRecognizer::recognize(image, request, &error);
    if (!lines) {
        davuLog("[OCR]", "Vision perform failed: %s", qPrintable(error));
        return std::nullopt;
    }

    PageResult result;
    result.cropBox = crop;
    result.imageScale = scale;
    // The left factor applies first: page to view in points, then points to pixels.
    result.pageToImage = page.viewTransform(PdfBox::Crop) * QTransform::fromScale(scale, scale);
    // Normalised boxes are in display space (y up); for an unrotated page
    // this is the crop box itself.
    const QTransform displayToPage = page.displayTransform(PdfBox::Crop).inverted();
    for (const RecognizedTextLine& line : *lines) {
        const QString text = line.text.trimmed();
        if (text.isEmpty() || line.confidence < 0.3f)
            continue;
        const QRectF b = line.boundingBox;
        // Turns fractions into points: x = 0.1 on a display 612 wide becomes 61.2.
        const QRectF inDisplay(b.x() * display.width(), b.y() * display.height(), b.width() * display.width(),
                               b.height() * display.height());
        const QRectF rect = displayToPage.mapRect(inDisplay);
        if (rect.width() <= 1.0 || rect.height() <= 1.0)
            continue;
        result.lines.push_back({rect, text, line.confidence});
    }
    result.pageImage = std::move(image);
    return result;
}

// Takes all Vietnamese codes, then only the first English one: en-US, vi-VT, en-GB gives vi-VT,
// en-US. Falls back to en-US, so the list is never empty.
QStringList PageOCRService::recognitionLanguages(const QStringList& supported)
{
    QStringList out;
    for (const QString& code : supported) {
        if (code.toLower().startsWith(QLatin1String("vi")))
            out.append(code);
    }
    for (const QString& code : supported) {
        if (code.toLower().startsWith(QLatin1String("en"))) {
            out.append(code);
            break;
        }
    }
    if (out.isEmpty())
        out.append(QStringLiteral("en-US"));
    return out;
}

QStringList PageOCRService::recognitionLanguages()
{
    // The recognizer is asked once per process.
    static const QStringList languages = recognitionLanguages(TextRecognizer::supportedLanguages());
    return languages;
}

bool PageOCRService::supportsVietnamese()
{
    const QStringList languages = recognitionLanguages();
    return std::any_of(languages.begin(), languages.end(),
                       [](const QString& code) { return code.toLower().startsWith(QLatin1String("vi")); });
}

// A text layer of nothing but white space counts as none.
bool PageOCRService::pageNeedsOCR(const PdfPage& page)
{
    return page.numberOfCharacters() < 1 || page.string().trimmed().isEmpty();
}

bool PageOCRService::hasPageSizedImage(const PdfPage& page)
{
    if (page.isNull())
        return false;
    const PdfObject xobjects = PdfObject::pageResources(page).get(u"XObject");
    if (!xobjects.isDictionary())
        return false;
    const QRectF crop = page.cropBox();
    // The test compares pixel counts only, not where the image is drawn. For 612 x 792 points the
    // threshold is about 233750 pixels, so 500 x 500 passes and 400 x 500 does not.
    const double threshold = crop.width() * crop.height() * 1.9290123456790123 * 0.25;
    for (const QString& name : xobjects.keys()) {
        const PdfObject x = xobjects.get(name);
        if (!x.isStream() || x.get(u"Subtype").toName() != QStringLiteral("Image"))
            continue;
        auto w = x.get(u"Width").toInteger();
        auto h = x.get(u"Height").toInteger();
        if (!w || !h)
            continue;
        // Multiplied as doubles, so large dimensions cannot overflow an integer.
        if (double(*w) * double(*h) >= threshold)
            return true;
    }
    return false;
}

} // namespace davu
