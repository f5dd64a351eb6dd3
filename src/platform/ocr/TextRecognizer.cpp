/*
 * Sits between callers, who use language codes such as "vi-VN", and the recognition module, which
 * uses Tesseract's. The language list comes from data files on disk where possible, and from the
 * engine otherwise. recognize checks the image, translates the languages, fetches the engine and
 * passes the work on. Failures come back as an empty optional, with a text if the caller gave a
 * place for it.
 */
#include "platform/ocr/TextRecognizer.h"

#include "platform/core/PlatformModule.h"
#include "platform/ocr/RecognitionEngine.h"

#include <QDir>

#include <string>

namespace davu {

namespace {

// Codes other than these two pass through unchanged, and toTesseract returns them unchanged in
// turn, so "fra" survives the round trip.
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
    // Matches on the prefix without regard to case, so "en-US", "en-GB" and "EN" all become "eng".
    const QString lower = code.toLower();
    if (lower.startsWith(QLatin1String("vi")))
        return "vie";
    if (lower.startsWith(QLatin1String("en")))
        return "eng";
    return code.toStdString();
}

RecognitionEngine* engine(QString* error)
{
    return PlatformModule::api<RecognitionEngine>(RecognitionEngine::module, RecognitionEngine::entry, error);
}

// Language data files in the places Tesseract looks, so listing them does
// not cost a model load.
std::optional<QStringList> languagesOnDisk()
{
    QStringList dirs;
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    // A set TESSDATA_PREFIX replaces the usual folders instead of adding to them.
    if (!prefix.isEmpty())
        dirs << prefix << prefix + QStringLiteral("/tessdata");
    else
        dirs << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata") << QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata")
             << QStringLiteral("/usr/share/tessdata") << QStringLiteral("/usr/local/share/tessdata");
    for (const QString& path : dirs) {
        const QStringList files = QDir(path).entryList({QStringLiteral("*.traineddata")}, QDir::Files, QDir::Name);
        // The first folder with any data file decides the answer; folders are not merged.
        if (files.isEmpty())
            continue;
        QStringList out;
        for (const QString& file : files) {
            // Drops the 12-character suffix: "eng.traineddata" leaves "eng". The osd and equ files
            // serve layout and equation detection and are no languages to offer.
            const std::string code = file.chopped(int(qstrlen(".traineddata"))).toStdString();
            if (code != "osd" && code != "equ")
                out.append(toBcp47(code));
        }
        return out;
    }
    // No data file found anywhere, which tells supportedLanguages to ask the engine. An empty list
    // would instead count as an answer.
    return std::nullopt;
}

} // namespace

QStringList TextRecognizer::supportedLanguages()
{
    // Worked out once, even under concurrent first calls. An empty result is kept as well, so
    // languages installed later show up after a restart.
    static const QStringList languages = [] {
        if (auto onDisk = languagesOnDisk())
            return *onDisk;
        QStringList out;
        RecognitionEngine* recognizer = engine(nullptr);
        if (!recognizer)
            return out;
        for (const QString& code : recognizer->installedLanguages()) {
            if (code != QLatin1String("osd") && code != QLatin1String("equ"))
                out.append(toBcp47(code.toStdString()));
        }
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
        // Keeps the caller's order: "vi-VN" and "en-US" give "vie+eng".
        languages += toTesseract(code);
    }
    if (languages.empty())
        languages = "eng";
    QString why;
    RecognitionEngine* recognizer = engine(&why);
    if (!recognizer)
        return failWith(QStringLiteral("text recognition is not available: %1").arg(why));
    // Adding 0.5 before the cast rounds to the nearest integer, so 299.6 becomes 300. The engine
    // writes its own failure text through error.
    return recognizer->recognize(image, QString::fromStdString(languages), int(options.pixelsPerInch + 0.5), error);
}

} // namespace davu
