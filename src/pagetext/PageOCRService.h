#pragma once

#include "pagetext/PageTextBlock.h"
#include "platform/pdf/PdfPage.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QTransform>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace davu {

class SerialQueue;

// Recognizes the text of pages without a usable text layer, one page at a
// time on the "davuror.ocr" queue, and keeps the results of the last few
// pages. State is touched on the UI thread only; completions arrive there.
class PageOCRService : public QObject {
    Q_OBJECT
public:
    struct OCRLine {
        QRectF rectPage; // page space, y upwards
        QString text;    // trimmed, never empty
        float confidence = 0;
    };

    struct PageResult {
        std::vector<OCRLine> lines;
        QImage pageImage;  // the rendered bitmap, on white
        QRectF cropBox;    // page space
        double imageScale = 1; // bitmap pixels per page point
        // Page space to bitmap pixels (rows downwards); follows /Rotate.
        QTransform pageToImage;
    };

    using Completion = std::function<void(std::optional<PageResult>)>;

    static constexpr int maxCachedPages = 4;

    explicit PageOCRService(QObject* parent = nullptr);
    ~PageOCRService() override;

    std::optional<PageResult> cachedResult(int pageIndex, int generation) const;
    // From the cache at once, or by recognition; a page already being
    // recognized is not queued again and this request gets no completion.
    void requestPage(const PdfPage& page, int pageIndex, int generation, Completion completion);
    // Forgets every result; recognitions still running deliver none.
    void invalidateAll();

    // Stores a result as a finished recognition would (exposed for tests of
    // the cache order).
    void store(int pageIndex, int generation, PageResult result);
    std::vector<int> cacheOrder() const { return m_cacheOrder; }
    bool isInFlight(int pageIndex) const { return m_inFlight.count(pageIndex) > 0; }

    static std::optional<PageResult> recognize(const PdfPage& page);
    // Pixels per point for a crop box: 300 per inch, at most 4096 pixels on
    // the longer side.
    static double renderScale(const QRectF& cropBox);
    static QStringList recognitionLanguages();
    static QStringList recognitionLanguages(const QStringList& supported);
    static bool supportsVietnamese();
    static bool pageNeedsOCR(const PdfPage& page);
    static bool hasPageSizedImage(const PdfPage& page);

    // Editable blocks of the recognized lines, without lines that repeat
    // text the caller already shows (avoidRects).
    static QList<PageTextBlock> textBlocks(const PageResult& result, int pageIndex, const QList<QRectF>& avoidRects);
    static QFont fitFont(const QString& text, const QRectF& rect);
    static QColor inkColor(const PageResult& result, const QRectF& rect);
    static QColor sampleBackgroundColor(const QList<QRectF>& rects, const PageResult& result);

    using Sample = std::array<int, 3>; // R, G, B
    static std::optional<QRectF> pixelRect(const PageResult& result, const QRectF& pageRect);
    static std::optional<std::vector<Sample>> samplePixels(const QImage& image, const QRectF& rect, int maxSamples);
    static std::vector<Sample> ringSamples(const PageResult& result, const QRectF& rect, double margin);
    static QColor medianColor(const std::vector<Sample>& samples);

    // For tests: the recognition behind requestPage (default: recognize()).
    void setRecognizer(std::function<std::optional<PageResult>(const PdfPage&)> recognizer);

private:
    std::unique_ptr<SerialQueue> m_queue;
    std::map<int, std::pair<int, PageResult>> m_cache;
    std::set<int> m_inFlight;
    int m_epoch = 0;
    std::vector<int> m_cacheOrder;
    std::function<std::optional<PageResult>(const PdfPage&)> m_recognizer;
};

} // namespace davu
