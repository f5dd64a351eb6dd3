#pragma once

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace davu {

// One line of recognized text.
struct RecognizedTextLine {
    QString text;       // as the recognizer gives it, untrimmed
    float confidence = 0; // 0 ... 1
    // Normalised to the image (0 ... 1), origin at the lower-left corner.
    QRectF boundingBox;
};

// Text recognition of a bitmap (Tesseract's LSTM engine with its word
// dictionaries). Any thread may call it; each thread keeps its own engine.
class TextRecognizer {
public:
    // Installed recognition languages as BCP 47 codes ("vi-VN", "en-US", and
    // the bare Tesseract code for the rest), in the order Tesseract lists
    // them. Read once per process.
    static QStringList supportedLanguages();

    struct Options {
        QStringList languages; // BCP 47 codes from supportedLanguages()
        double pixelsPerInch = 300;
    };

    // The lines of the image in reading order; none with an error text when
    // the engine cannot start or run.
    static std::optional<QList<RecognizedTextLine>> recognize(const QImage& image, const Options& options,
                                                              QString* error = nullptr);
};

} // namespace davu
