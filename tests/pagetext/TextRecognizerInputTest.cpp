// The recognizer hands Tesseract one grey channel when a picture has no
// colour and the RGB channels otherwise: whichever the picture's format, the
// lines found must be the ones the RGB route finds, and colour must survive.
#include "platform/ocr/TextRecognizer.h"

#include <QFont>
#include <QPainter>

#include <gtest/gtest.h>

using namespace davu;

namespace {

const TextRecognizer::Options english{{QStringLiteral("en-US")}, 200};

// An odd width, so that grey rows carry padding at their ends.
QImage page(QImage::Format format)
{
    QImage image(1301, 420, QImage::Format_RGB888);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(56);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(80, 150), QStringLiteral("Invoice number 4711"));
        p.drawText(QPointF(80, 320), QStringLiteral("Payable within thirty days"));
    }
    return image.convertToFormat(format);
}

QList<RecognizedTextLine> recognized(const QImage& image)
{
    QString error;
    auto lines = TextRecognizer::recognize(image, english, &error);
    EXPECT_TRUE(lines.has_value()) << qPrintable(error);
    return lines.value_or(QList<RecognizedTextLine>{});
}

QStringList texts(const QList<RecognizedTextLine>& lines)
{
    QStringList out;
    for (const RecognizedTextLine& line : lines)
        out << line.text.trimmed();
    return out;
}

void expectSameLines(const QList<RecognizedTextLine>& actual, const QList<RecognizedTextLine>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        EXPECT_EQ(actual[i].text, expected[i].text) << what << " line " << i;
        EXPECT_EQ(actual[i].boundingBox, expected[i].boundingBox) << what << " line " << i;
        EXPECT_EQ(actual[i].confidence, expected[i].confidence) << what << " line " << i;
    }
}

} // namespace

TEST(TextRecognizer, aGreyPageReadsTheSameInEveryFormatAsThroughItsColourChannels)
{
    // One faint tint in a corner, far from the text, keeps the picture on
    // the RGB route.
    QImage tinted = page(QImage::Format_RGB888);
    tinted.setPixelColor(0, 0, QColor(250, 255, 255));
    const QList<RecognizedTextLine> throughColour = recognized(tinted);
    ASSERT_EQ(texts(throughColour), (QStringList{QStringLiteral("Invoice number 4711"), QStringLiteral("Payable within thirty days")}));

    const struct {
        const char* name;
        QImage::Format format;
    } cases[] = {
        {"8-bit grey", QImage::Format_Grayscale8},
        {"RGB888", QImage::Format_RGB888},
        {"RGB32", QImage::Format_RGB32},
        {"ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied},
    };
    for (const auto& c : cases)
        expectSameLines(recognized(page(c.format)), throughColour, c.name);
}

TEST(TextRecognizer, colouredTextIsReadFromAllItsChannels)
{
    // Each line vanishes in one channel: none may be read from one alone.
    QImage image(1301, 560, QImage::Format_RGB888);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(56);
        p.setFont(font);
        p.setPen(QColor(255, 0, 0));
        p.drawText(QPointF(80, 150), QStringLiteral("Invoice number 4711"));
        p.setPen(QColor(0, 255, 0));
        p.drawText(QPointF(80, 300), QStringLiteral("Payable within thirty days"));
        p.setPen(QColor(0, 0, 255));
        p.drawText(QPointF(80, 450), QStringLiteral("Thank you for your order"));
    }
    EXPECT_EQ(texts(recognized(image)), (QStringList{QStringLiteral("Invoice number 4711"), QStringLiteral("Payable within thirty days"),
                                                   QStringLiteral("Thank you for your order")}));
}
