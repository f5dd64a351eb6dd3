// Drawings of many appearances keep the fonts they loaded and hand one to
// the next appearance whose font dictionary reads the same: what each is
// drawn with must be exactly what it is drawn with alone, whatever font a
// dictionary that reads almost the same was drawn with before it.
#include <gtest/gtest.h>

#include <QDir>

#include "ImportFixtures.h"
#include "platform/pdf/PdfAnnotationRenderScope.h"

using namespace davu;
using namespace davu::test;

namespace {

const QByteArray kHelvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";

// Text boxes in turn, each drawing "AAB" with a font dictionary of its own
// (number `fontOf(i)`), `encodings` the objects some of them refer to.
struct Case {
    const char* what;
    QByteArray font;
};

QByteArray textBoxesPdf(const std::vector<Case>& cases, const QList<QByteArray>& encodings)
{
    const int n = int(cases.size());
    QList<QByteArray> annots, extra;
    for (int i = 0; i < n; ++i) {
        const int form = 4 + n + 2 * i;
        annots.append(annot("FreeText", QByteArray::number(50) + " " + QByteArray::number(700 - 60 * i) + " 250 "
                                            + QByteArray::number(740 - 60 * i),
                            "/F 4 /DA (/F1 20 Tf 0 g) /AP << /N " + QByteArray::number(form) + " 0 R >>"));
    }
    for (int i = 0; i < n; ++i) {
        const int font = 4 + n + 2 * i + 1;
        extra.append(appearanceForm("BT /F1 20 Tf 0 g 5 12 Td (AAB) Tj ET", "0 0 200 40",
                                    "<< /Font << /F1 " + QByteArray::number(font) + " 0 R >> >>"));
        extra.append(cases[size_t(i)].font);
    }
    extra += encodings;
    return annotatedPdf(annots, extra);
}

} // namespace

TEST(AppearanceFontSharing, EachAppearanceIsDrawnWithTheFontItsOwnDictionarySays)
{
    // The two encodings kept elsewhere are objects 28 and 29, after the
    // eight boxes, their forms and their fonts.
    const std::vector<Case> cases = {
        {"a base font", kHelvetica},
        {"the same dictionary again", kHelvetica},
        {"another encoding written in", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type "
                                        "/Encoding /Differences [65 /C] >> >>"},
        {"that one again", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << /Type /Encoding "
                           "/Differences [65 /C] >> >>"},
        {"other widths", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 66 /Widths "
                         "[1500 400] >>"},
        {"another base font", "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"},
        {"an encoding kept elsewhere", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding 28 0 R >>"},
        {"another kept elsewhere", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding 29 0 R >>"},
    };
    const QByteArray bytes = textBoxesPdf(cases, {"<< /Type /Encoding /Differences [65 /D] >>",
                                                  "<< /Type /Encoding /Differences [65 /E] >>"});

    // Each drawn alone: a document of its own, no scope.
    std::vector<QImage> alone;
    {
        const PdfDocument doc = openPdf(bytes);
        const QList<PdfAnnotation> annots = doc.page(0).annotations();
        ASSERT_EQ(annots.size(), qsizetype(cases.size()));
        for (const PdfAnnotation& a : annots) {
            const PdfResult<QImage> image = a.renderAppearance(2);
            ASSERT_TRUE(image.ok());
            alone.push_back(image.value());
        }
    }
    // The dictionaries that differ draw differently, so that a font handed
    // to the wrong one shows.
    EXPECT_NE(alone[0], alone[2]);
    EXPECT_NE(alone[0], alone[4]);
    EXPECT_NE(alone[0], alone[5]);
    EXPECT_NE(alone[6], alone[7]);
    EXPECT_NE(alone[2], alone[6]);

    // All of them in turn under one scope, twice over.
    const PdfDocument doc = openPdf(bytes);
    const PdfAnnotationRenderScope scope(doc);
    const QList<PdfAnnotation> annots = doc.page(0).annotations();
    ASSERT_EQ(annots.size(), qsizetype(cases.size()));
    for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < cases.size(); ++i) {
            const PdfResult<QImage> image = annots[qsizetype(i)].renderAppearance(2);
            ASSERT_TRUE(image.ok()) << cases[i].what;
            EXPECT_EQ(image.value(), alone[i]) << cases[i].what << ", round " << round;
        }
}

// Every other program's annotation we hold, drawn in turn under one scope
// as an import draws them, looks as it does drawn alone.
TEST(AppearanceFontSharing, FixtureAnnotationsDrawAsAlone)
{
    QStringList files;
    for (const auto& [folder, pattern] :
         {std::pair{QStringLiteral(DAVU_SOURCE_DIR "/../shared/fixtures"), QStringLiteral("foreign-*.pdf")},
          std::pair{QStringLiteral(DAVU_SOURCE_DIR "/tests/editor/foreign"), QStringLiteral("*.pdf")}})
        for (const QString& name : QDir(folder).entryList({pattern}, QDir::Files))
            files.append(QDir(folder).filePath(name));
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        const PdfResult<PdfDocument> alone = PdfDocument::openFile(file);
        const PdfResult<PdfDocument> together = PdfDocument::openFile(file);
        if (!alone.ok() || !together.ok() || alone.value().isLocked())
            continue; // damaged and locked files are others' to read
        const PdfAnnotationRenderScope scope(together.value());
        for (int i = 0; i < std::min(alone.value().pageCount(), 20); ++i) {
            const QList<PdfAnnotation> own = alone.value().page(i).annotations();
            const QList<PdfAnnotation> scoped = together.value().page(i).annotations();
            ASSERT_EQ(own.size(), scoped.size()) << qPrintable(file);
            for (qsizetype j = 0; j < own.size(); ++j) {
                const PdfResult<QImage> expected = own[j].renderAppearance(1);
                const PdfResult<QImage> drawn = scoped[j].renderAppearance(1);
                ASSERT_EQ(expected.ok(), drawn.ok()) << qPrintable(file) << " page " << i << " #" << j;
                if (expected.ok())
                    EXPECT_EQ(drawn.value(), expected.value()) << qPrintable(file) << " page " << i << " #" << j;
            }
        }
    }
}
