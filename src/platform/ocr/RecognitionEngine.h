#pragma once

#include "platform/ocr/TextRecognizer.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace davu {

// What the recognition module implements (Tesseract, loaded the first time a
// page is recognised). Languages are Tesseract's codes ("eng", "vie+eng").
class RecognitionEngine {
public:
    static constexpr const char* module = "davu_ocr";
    static constexpr const char* entry = "davuRecognitionEngine";

    virtual ~RecognitionEngine() = default;
    // The languages the engine finds installed.
    virtual QStringList installedLanguages() = 0;
    // The image's lines in reading order, on the calling thread's engine.
    virtual std::optional<QList<RecognizedTextLine>> recognize(const QImage& image, const QString& languages,
                                                               int pixelsPerInch, QString* error) = 0;
};

} // namespace davu
