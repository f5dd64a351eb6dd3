// Pages copied in many at a time, and page labels taken over from the
// document the pages came from.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "PdfTestTools.h"
#include "support/RawObjectsPdf.h"
#include "support/RichPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

// Three pages "<tag>1" … "<tag>3" drawing one font and one picture, both
// shared through the page tree.
QByteArray sharingPagesPdf(const QByteArray& tag)
{
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 200 200]"
                              " /Resources << /Font << /F1 9 0 R >> /XObject << /Im 10 0 R >> >> >>"};
    for (int n = 0; n < 3; ++n)
        objects.append("<< /Type /Page /Parent 2 0 R /Contents " + QByteArray::number(6 + n) + " 0 R >>");
    for (int n = 0; n < 3; ++n)
        objects.append(rawStream("q 50 0 0 50 10 10 cm /Im Do Q BT /F1 20 Tf 20 150 Td (" + tag
                                 + QByteArray::number(n + 1) + ") Tj ET"));
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    objects.append(rawStream(QByteArray(64 * 64 * 3, '\x7f'),
                             "/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceRGB /BitsPerComponent 8"));
    return rawObjectsPdf(objects);
}

QStringList pageStrings(const PdfDocument& document)
{
    QStringList out;
    for (const PdfPage& page : document.pages())
        out.append(page.string().trimmed());
    return out;
}

// The document's /PageLabels ranges: "start:style:prefix:first" each.
QStringList labelRanges(const PdfDocument& document)
{
    QStringList out;
    const PdfObject nums = PdfObject::catalog(document).get(u"PageLabels").get(u"Nums");
    for (int i = 0; i + 1 < nums.size(); i += 2) {
        const PdfObject range = nums.at(i + 1);
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(nums.at(i).toInteger().value_or(-1))
                   .arg(range.get(u"S").toName().value_or(QString()))
                   .arg(range.get(u"P").toText().value_or(QString()))
                   .arg(range.get(u"St").toInteger().value_or(1));
    }
    return out;
}

} // namespace

TEST(PdfPageCopies, WhatThePagesOfADocumentShareArrivesOnce)
{
    const PdfDocument a = openPdf(sharingPagesPdf("A"));
    const PdfDocument b = openPdf(sharingPagesPdf("B"));
    PdfDocument made = PdfDocument::create();
    ASSERT_TRUE(made.insertBlankPage(QRectF(0, 0, 200, 200), 0).ok());
    // Each index counts the pages put in before it.
    ASSERT_TRUE(made.insertPageCopies({a.page(2), b.page(0), a.page(0), b.page(1), a.page(1)}, {1, 0, 0, 3, 2}).ok());
    EXPECT_EQ(pageStrings(made), (QStringList{"A1", "B1", "A2", "", "B2", "A3"}));

    PdfWriteOptions plain;
    plain.encryption = PdfEncryption::None;
    const QString written = QString::fromLatin1(made.writeToData(plain).value());
    EXPECT_EQ(written.count(QRegularExpression(QStringLiteral("/BaseFont\\s*/Courier"))), 2);
    EXPECT_EQ(written.count(QRegularExpression(QStringLiteral("/Subtype\\s*/Image"))), 2);
}

TEST(PdfPageCopies, RefusedCopiesLeaveTheDocumentAsItWas)
{
    const PdfDocument a = openPdf(sharingPagesPdf("A"));
    struct Case {
        const char* name;
        QList<PdfPage> pages;
        QList<int> indexes;
        PdfErrorCode error;
    };
    const QList<Case> cases{
        {"an index past the end", {a.page(0), a.page(1)}, {1, 3}, PdfErrorCode::PageOutOfRange},
        {"a negative index", {a.page(0)}, {-1}, PdfErrorCode::PageOutOfRange},
        {"one index too few", {a.page(0), a.page(1)}, {0}, PdfErrorCode::InvalidArgument},
        {"a null page", {a.page(0), PdfPage()}, {0, 1}, PdfErrorCode::InvalidArgument},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument made = PdfDocument::create();
        ASSERT_TRUE(made.insertBlankPage(QRectF(0, 0, 200, 200), 0).ok());
        const PdfStatus status = made.insertPageCopies(c.pages, c.indexes);
        ASSERT_FALSE(status.ok());
        EXPECT_EQ(status.error().code, c.error);
        EXPECT_EQ(made.pageCount(), 1);
    }
}

// The rich fixture is labelled i, ii, A-1, A-2.
TEST(PdfPageCopies, LabelsFollowThePagesTheyCameFrom)
{
    const PdfDocument rich = openPdf(richPdf());
    struct Case {
        const char* name;
        QList<int> origins;
        QStringList ranges;
    };
    const QList<Case> cases{
        {"reordered", {3, 0, 1}, {"0:D:A-:2", "1:r::1"}},
        {"a page twice", {1, 1, 2}, {"0:r::2", "1:r::2", "2:D:A-:1"}},
        {"pages of their own go on from the page before", {0, -1, 2, -1, -1}, {"0:r::1", "2:D:A-:1"}},
        {"a first page of its own starts at 1", {-1, 3}, {"0:D::1", "1:D:A-:2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument made = PdfDocument::create();
        for (int i = 0; i < c.origins.size(); ++i)
            ASSERT_TRUE(made.insertBlankPage(QRectF(0, 0, 100, 100), i).ok());
        ASSERT_TRUE(made.labelPagesLike(rich, c.origins).ok());
        EXPECT_EQ(labelRanges(reopenPdf(made)), c.ranges);
    }

    PdfDocument made = PdfDocument::create();
    ASSERT_TRUE(made.insertBlankPage(QRectF(0, 0, 100, 100), 0).ok());
    EXPECT_EQ(made.labelPagesLike(rich, {0, 1}).error().code, PdfErrorCode::InvalidArgument);
    // A document without labels gives none.
    ASSERT_TRUE(made.labelPagesLike(openPdf(sharingPagesPdf("A")), {0}).ok());
    EXPECT_TRUE(PdfObject::catalog(made).get(u"PageLabels").isNull());
}
