// The recognition module: Tesseract's LSTM engine with its word dictionaries.
#include "platform/ocr/RecognitionEngine.h"
#include "platform/core/PlatformModule.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <memory>
#include <string>
#include <vector>

namespace davu {

namespace {

// One engine per thread, started again only when the languages change.
struct ThreadEngine {
    std::unique_ptr<tesseract::TessBaseAPI> api;
    std::string languages;
};

tesseract::TessBaseAPI* engineFor(const std::string& languages)
{
    thread_local ThreadEngine engine;
    if (engine.api && engine.languages == languages)
        return engine.api.get();
    // Pages already run in parallel, an engine per worker. Tesseract's
    // OpenMP loops on top of that (each asks for 4 threads, whatever
    // OMP_NUM_THREADS says) swamp a busy machine: on this thread no region
    // becomes active, so the engine runs on its caller's thread alone.
    omp_set_num_threads(1);
    omp_set_max_active_levels(0);
    engine.api = std::make_unique<tesseract::TessBaseAPI>();
    if (engine.api->Init(nullptr, languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
        engine.api.reset();
        engine.languages.clear();
        return nullptr;
    }
    engine.languages = languages;
    return engine.api.get();
}

// What Tesseract is handed: one 8-bit grey channel whenever the picture has
// no colour, as the tesseract command reads a grey page. Given RGB, it keeps
// a 32-bit copy of the page and compresses every word's picture from it
// again, for the same result on a grey page. A page in colour keeps its
// channels, which Tesseract thresholds one by one.
QImage engineInput(const QImage& image)
{
    if (image.format() == QImage::Format_Grayscale8)
        return image;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QImage grey(rgb.size(), QImage::Format_Grayscale8);
    if (grey.isNull())
        return rgb;
    const int width = rgb.width();
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* in = rgb.constScanLine(y);
        uchar* out = grey.scanLine(y);
        for (int x = 0; x < width; ++x, in += 3) {
            if (in[0] != in[1] || in[0] != in[2])
                return rgb;
            out[x] = in[0];
        }
    }
    return grey;
}

class TesseractEngine : public RecognitionEngine {
public:
    QStringList installedLanguages() override
    {
        QStringList out;
        tesseract::TessBaseAPI api;
        if (api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0 && api.Init(nullptr, "vie", tesseract::OEM_LSTM_ONLY) != 0)
            return out;
        std::vector<std::string> codes;
        api.GetAvailableLanguagesAsVector(&codes);
        for (const std::string& code : codes)
            out.append(QString::fromStdString(code));
        api.End();
        return out;
    }

    std::optional<QList<RecognizedTextLine>> recognize(const QImage& image, const QString& languages,
                                                       int pixelsPerInch, QString* error) override
    {
        auto failWith = [error](const QString& text) -> std::optional<QList<RecognizedTextLine>> {
            if (error)
                *error = text;
            return std::nullopt;
        };
        tesseract::TessBaseAPI* api = engineFor(languages.toStdString());
        if (!api)
            return failWith(QStringLiteral("the recognizer could not start with \"%1\"").arg(languages));

        {
            // Tesseract takes its own copy.
            const QImage input = engineInput(image);
            const int bytesPerPixel = input.format() == QImage::Format_Grayscale8 ? 1 : 3;
            api->SetImage(input.constBits(), input.width(), input.height(), bytesPerPixel, int(input.bytesPerLine()));
        }
        api->SetSourceResolution(pixelsPerInch);
        if (api->Recognize(nullptr) != 0) {
            api->Clear();
            return failWith(QStringLiteral("recognition failed"));
        }
        QList<RecognizedTextLine> lines;
        std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
        const double w = image.width();
        const double h = image.height();
        if (it) {
            do {
                std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                if (!text)
                    continue;
                int left = 0, top = 0, right = 0, bottom = 0;
                if (!it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom))
                    continue;
                RecognizedTextLine line;
                line.text = QString::fromUtf8(text.get());
                line.confidence = float(it->Confidence(tesseract::RIL_TEXTLINE) / 100.0);
                // Tesseract's boxes are in pixels from the top-left corner.
                line.boundingBox = QRectF(left / w, (h - bottom) / h, (right - left) / w, (bottom - top) / h);
                lines.append(line);
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
        api->Clear();
        return lines;
    }
};

} // namespace

} // namespace davu

DAVU_MODULE_ENTRY(davuRecognitionEngine, davu::RecognitionEngine, davu::TesseractEngine)
