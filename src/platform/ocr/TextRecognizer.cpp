#include "platform/ocr/TextRecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <QDir>

#include <omp.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace davu {

namespace {

QString toBcp47(const std::string& code)
{
    if (code == "vie")
        return QStringLiteral("vi-VN");
    if (code == "eng")
        return QStringLiteral("en-US");
    return QString::fromStdString(code);
}

std::string toTesseract(const QString& code)
{
    const QString lower = code.toLower();
    if (lower.startsWith(QLatin1String("vi")))
        return "vie";
    if (lower.startsWith(QLatin1String("en")))
        return "eng";
    return code.toStdString();
}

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

// Language data files in the places Tesseract looks, so listing them does
// not cost a model load.
std::optional<QStringList> languagesOnDisk()
{
    QStringList dirs;
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty())
        dirs << prefix << prefix + QStringLiteral("/tessdata");
    else
        dirs << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata") << QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata")
             << QStringLiteral("/usr/share/tessdata") << QStringLiteral("/usr/local/share/tessdata");
    for (const QString& path : dirs) {
        const QStringList files = QDir(path).entryList({QStringLiteral("*.traineddata")}, QDir::Files, QDir::Name);
        if (files.isEmpty())
            continue;
        QStringList out;
        for (const QString& file : files) {
            const std::string code = file.chopped(int(qstrlen(".traineddata"))).toStdString();
            if (code != "osd" && code != "equ")
                out.append(toBcp47(code));
        }
        return out;
    }
    return std::nullopt;
}

} // namespace

QStringList TextRecognizer::supportedLanguages()
{
    static const QStringList languages = [] {
        if (auto onDisk = languagesOnDisk())
            return *onDisk;
        QStringList out;
        tesseract::TessBaseAPI api;
        if (api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0 && api.Init(nullptr, "vie", tesseract::OEM_LSTM_ONLY) != 0)
            return out;
        std::vector<std::string> codes;
        api.GetAvailableLanguagesAsVector(&codes);
        for (const std::string& code : codes) {
            if (code != "osd" && code != "equ")
                out.append(toBcp47(code));
        }
        api.End();
        return out;
    }();
    return languages;
}

std::optional<QList<RecognizedTextLine>> TextRecognizer::recognize(const QImage& image, const Options& options,
                                                                   QString* error)
{
    auto failWith = [error](const QString& text) -> std::optional<QList<RecognizedTextLine>> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return failWith(QStringLiteral("empty image"));
    std::string languages;
    for (const QString& code : options.languages) {
        if (!languages.empty())
            languages += '+';
        languages += toTesseract(code);
    }
    if (languages.empty())
        languages = "eng";
    tesseract::TessBaseAPI* api = engineFor(languages);
    if (!api)
        return failWith(QStringLiteral("the recognizer could not start with \"%1\"").arg(QString::fromStdString(languages)));

    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    api->SetImage(rgb.constBits(), rgb.width(), rgb.height(), 3, int(rgb.bytesPerLine()));
    api->SetSourceResolution(int(options.pixelsPerInch + 0.5));
    if (api->Recognize(nullptr) != 0) {
        api->Clear();
        return failWith(QStringLiteral("recognition failed"));
    }
    QList<RecognizedTextLine> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api->GetIterator());
    const double w = rgb.width();
    const double h = rgb.height();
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

} // namespace davu
