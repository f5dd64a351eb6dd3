#include <gtest/gtest.h>

#include "ImportFixtures.h"
#include "interchange/NativeAnnotationMetadata.h"
#include "model/AnyAnnotation.h"

using namespace davu;
using namespace davu::test;

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

} // namespace

TEST(PdfDate, Forms)
{
    const struct {
        const char* text;
        std::optional<QDateTime> expected;
    } cases[] = {
        {"D:20240131235959+07'00'", utc(2024, 1, 31, 16, 59, 59)},
        {"D:20240131235959Z", utc(2024, 1, 31, 23, 59, 59)},
        {"D:20240131235959", utc(2024, 1, 31, 23, 59, 59)},
        {"20240131235959-0530", utc(2024, 2, 1, 5, 29, 59)},
        {"D:20240131235959-05'30'", utc(2024, 2, 1, 5, 29, 59)},
        {"D:20240131235959Z00'00'", utc(2024, 1, 31, 23, 59, 59)},
        {"D:20240131235959+7", utc(2024, 1, 31, 23, 59, 59)}, // one zone digit: no offset
        {"D:20240131235959+05", utc(2024, 1, 31, 18, 59, 59)},
        {"D:2024", utc(2024, 1, 1, 0, 0, 0)},
        {"D:202403", utc(2024, 3, 1, 0, 0, 0)},
        {"D:20245", utc(2024, 1, 1, 0, 0, 0)}, // a one-digit month is no month
        {" \tD:20240229120000Z \t", utc(2024, 2, 29, 12, 0, 0)},
        {"D:20241301000000Z", utc(2025, 1, 1, 0, 0, 0)}, // month 13 rolls over
        {"D:20240101000000999Z", utc(2024, 1, 1, 0, 0, 0)}, // digits past the seconds ignored
        {"D:202", std::nullopt},
        {"D:", std::nullopt},
        {"", std::nullopt},
        {"Monday", std::nullopt},
        {"\nD:20240101", std::nullopt}, // only spaces and tabs are trimmed
        {"D:0000", std::nullopt},       // there is no year zero
        // Rolled past what any store holds: absent, not a date the sidecar cannot write.
        {"D:99999999999999+99'99'", std::nullopt},
        {"D:99991231235959-01'00'", std::nullopt},
        {"D:99991231235959+01'00'", utc(9999, 12, 31, 22, 59, 59)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsePDFDate(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(PdfDate, DigitsField)
{
    const QString digits = QStringLiteral("20240131");
    EXPECT_EQ(digitsField(0, 4, 0, digits), 2024);
    EXPECT_EQ(digitsField(4, 2, 1, digits), 1);
    EXPECT_EQ(digitsField(6, 4, 7, digits), 7); // runs past the end
    EXPECT_EQ(digitsField(0, 2, 9, QStringLiteral("\u0663\u0664")), 9); // numbers, but not ASCII digits
}

// Author, subject and dates come from the native dictionary; what is missing,
// blank or unreadable leaves the reader's values.
TEST(CommonMetadata, CopiesWhatIsUsable)
{
    const QDateTime before = utc(2020, 5, 5, 5, 5, 5);
    const struct {
        QByteArray entries;
        std::optional<QString> author;
        std::optional<QString> subject;
        QDateTime created;
        QDateTime modified;
    } cases[] = {
        {"/T ( Ann Lee \n) /Subj ( ) /CreationDate (D:20240131235959+07'00') /M (D:20240201000000Z)",
         QStringLiteral("Ann Lee"), QStringLiteral(" "), utc(2024, 1, 31, 16, 59, 59), utc(2024, 2, 1, 0, 0, 0)},
        {"/T ( \t\n) /Subj () /CreationDate (yesterday) /M (D:20)", std::nullopt, std::nullopt, before, before},
        {"/T /Name /Subj /Name /CreationDate 20240101", std::nullopt, std::nullopt, before, before},
        // Odd UTF-16: halves of surrogate pairs become U+FFFD, a little-endian mark is honoured.
        {"/T <FEFFD800D8000041> /Subj <FEFFDC00> /M (D:99999999999999+99'99') /CreationDate (D:)",
         QStringLiteral(u"\uFFFD\uFFFDA"), QStringLiteral(u"\uFFFD"), before, before},
        {"/T <FFFE410042003DD800DE> /Subj <FEFFD83DDE00>", QStringLiteral(u"AB\U0001F600"),
         QStringLiteral(u"\U0001F600"), before, before},
    };
    for (const auto& c : cases) {
        PdfDocument doc = openPdf(annotatedPdf({"<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] " + c.entries + " >>"}));
        const QList<PdfAnnotation> annots = doc.page(0).annotations();
        ASSERT_EQ(annots.size(), 1);
        ShapeAnnotation shape;
        shape.createdAt = shape.modifiedAt = before;
        AnyAnnotation model(shape);
        applyCommonMetadata(annots[0], model);
        EXPECT_EQ(model.author(), c.author) << c.entries.constData();
        EXPECT_EQ(model.subject(), c.subject) << c.entries.constData();
        EXPECT_EQ(model.createdAt(), c.created) << c.entries.constData();
        EXPECT_EQ(model.modifiedAt(), c.modified) << c.entries.constData();
    }
}
