#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfSelection.h"
#include "support/PdfFixtureBuilder.h"

using namespace davu;
using namespace davu::test;

namespace {

QByteArray sample()
{
    FixturePage p;
    p.lines = {QStringLiteral("Some text"), QStringLiteral("More text")};
    p.extraContent = "0 0 0 rg 10 10 50 50 re f\n";
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    p.image = image;
    p.imageRect = QRectF(200, 200, 50, 50);
    return PdfFixtureBuilder().addPage(p).addPages(2).setCompressContent(true).build();
}

// Touches everything a reader would; none of it may crash.
void exercise(const PdfDocument& doc)
{
    const int count = doc.pageCount();
    for (int i = 0; i < count && i < 5; ++i) {
        PdfPage page = doc.page(i);
        if (page.isNull())
            continue;
        (void)page.render(QRectF(), 0.25);
        (void)page.string();
        (void)page.selection(QRectF(0, 0, 1000, 1000));
        for (const PdfAnnotation& a : page.annotations()) {
            (void)a.keys();
            (void)a.color();
            (void)a.destination();
        }
    }
    (void)doc.writeToData();
}

} // namespace

TEST(PdfDamagedInput, RepairsWhatCanBeRepairedAndRefusesTheRest)
{
    const QByteArray good = sample();
    QByteArray badStartxref = good;
    badStartxref.replace(badStartxref.lastIndexOf("startxref\n") + 10, 4, "9999");
    QByteArray noXref = good.left(good.indexOf("xref\n")) + "%%EOF\n";
    QByteArray truncated = good.left(good.size() * 2 / 3);
    QByteArray loop = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                      "2 0 obj << /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >> endobj\n"
                      "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >> endobj\n"
                      "trailer << /Root 1 0 R >>\n%%EOF\n";
    QByteArray selfParent = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                            "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                            "3 0 obj << /Type /Page /Parent 3 0 R /MediaBox [0 0 100 100] /Rotate 3 0 R >> endobj\n"
                            "trailer << /Root 1 0 R >>\n%%EOF\n";
    const struct {
        const char* name;
        QByteArray bytes;
        int minimumPages; // -1: may also be refused
    } cases[] = {
        {"wrong startxref", badStartxref, 3},
        {"no xref table", noXref, 3},
        {"truncated", truncated, -1},
        {"page tree loop", loop, -1},
        {"page is its own parent", selfParent, -1},
    };
    for (const auto& c : cases) {
        PdfResult<PdfDocument> doc = PdfDocument::openData(c.bytes);
        if (c.minimumPages >= 0) {
            ASSERT_TRUE(doc.ok()) << c.name;
            EXPECT_GE(doc.value().pageCount(), c.minimumPages) << c.name;
        }
        if (doc.ok())
            exercise(doc.value());
        else
            EXPECT_FALSE(doc.error().message.isEmpty()) << c.name;
    }
}

TEST(PdfDamagedInput, DamagedContentDrawsWhatCanBeRead)
{
    FixturePage p;
    p.size = QSizeF(100, 100);
    // A good rectangle, then a broken inline image and an unterminated string.
    p.extraContent = "0 0 0 rg 10 10 30 30 re f\nBI /W 100000 /H 100000 /BPC 8 /CS /RGB ID \x01\x02 EI\n"
                     "BT /F1 12 Tf (never closed Tj\n";
    PdfResult<PdfDocument> doc = PdfDocument::openData(PdfFixtureBuilder().addPage(p).build());
    ASSERT_TRUE(doc.ok());
    PdfResult<QImage> image = doc.value().page(0).render(QRectF(), 1);
    ASSERT_TRUE(image.ok());
    EXPECT_LT(qGray(image.value().pixel(25, 75)), 60); // the rectangle, y down
    EXPECT_GT(qGray(image.value().pixel(80, 20)), 200);

    FixturePage huge;
    huge.mediaBox = QRectF(0, 0, 1e9, 1e9);
    PdfResult<PdfDocument> big = PdfDocument::openData(PdfFixtureBuilder().addPage(huge).build());
    ASSERT_TRUE(big.ok());
    EXPECT_EQ(big.value().page(0).render(QRectF(), 1).error().code, PdfErrorCode::TooLarge);
    EXPECT_EQ(big.value().page(0).thumbnail(QSize(50, 50)).valueOr(QImage()).size(), QSize(50, 50));
}

// Seeded byte damage over a real file: every outcome is an open document
// or an error value, never a crash or a hang.
TEST(PdfDamagedInput, SurvivesRandomDamage)
{
    const QByteArray good = sample();
    QRandomGenerator random(20261213);
    for (int round = 0; round < 150; ++round) {
        QByteArray bytes = good;
        const int edits = 1 + int(random.bounded(8));
        for (int e = 0; e < edits; ++e) {
            const int at = int(random.bounded(bytes.size()));
            switch (random.bounded(3)) {
            case 0: bytes[at] = char(random.bounded(256)); break;
            case 1: bytes.remove(at, int(random.bounded(32))); break;
            default: bytes.insert(at, QByteArray(int(random.bounded(16)), char(random.bounded(256)))); break;
            }
        }
        PdfResult<PdfDocument> doc = PdfDocument::openData(bytes);
        if (doc.ok())
            exercise(doc.value());
    }
}
