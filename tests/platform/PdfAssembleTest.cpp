#include <gtest/gtest.h>

#include <QRegularExpression>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfLink.h"
#include "platform/pdf/PdfPage.h"
#include "support/RawObjectsPdf.h"
#include "support/RichPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

PdfDocument open(const QByteArray& bytes)
{
    auto opened = PdfDocument::openData(bytes);
    EXPECT_TRUE(opened.ok());
    return opened.ok() ? opened.value() : PdfDocument();
}

QStringList texts(const PdfDocument& document)
{
    QStringList out;
    for (int i = 0; i < document.pageCount(); ++i)
        out.append(document.page(i).string().trimmed());
    return out;
}

// Three pages drawn with one font object and one image object, both shared.
QByteArray sharedResourcesPdf(const QByteArray& tag)
{
    const QByteArray resources = "<< /Font << /F1 9 0 R >> /XObject << /Im 10 0 R >> >>";
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"};
    for (int n = 0; n < 3; ++n)
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources " + resources + " /Contents "
                       + QByteArray::number(6 + n) + " 0 R >>");
    for (int n = 0; n < 3; ++n)
        objects.append(rawStream("q 50 0 0 50 10 10 cm /Im Do Q BT /F1 20 Tf 20 150 Td (" + tag + QByteArray::number(n + 1)
                                 + ") Tj ET"));
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    objects.append(rawStream(QByteArray(64 * 64 * 3, '\x7f'),
                             "/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceRGB /BitsPerComponent 8"));
    return rawObjectsPdf(objects);
}

} // namespace

TEST(PdfAssemble, SharedResourcesAreCopiedOncePerSource)
{
    const PdfDocument a = open(sharedResourcesPdf("A"));
    const PdfDocument b = open(sharedResourcesPdf("B"));
    QList<PdfPagePick> order;
    for (int i = 0; i < 3; ++i)
        order << PdfPagePick{0, i} << PdfPagePick{1, i};
    auto mixed = PdfDocument::assemble({a, b}, order);
    ASSERT_TRUE(mixed.ok());
    EXPECT_EQ(texts(mixed.value()), (QStringList{"A1", "B1", "A2", "B2", "A3", "B3"}));
    PdfWriteOptions plain;
    plain.encryption = PdfEncryption::None;
    const QByteArray written = mixed.value().writeToData(plain).value();
    // One font and one image per source, however many pages use them.
    const QString text = QString::fromLatin1(written);
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("/BaseFont\\s*/Courier"))), 2);
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("/Subtype\\s*/Image"))), 2);
}

TEST(PdfAssemble, DamagedPagesAreFoundAndNeverCopiedSilently)
{
    struct Case {
        const char* name;
        QList<int> unreadable;
        QStringList kept; // what withPages of the readable pages holds
    };
    const QList<Case> cases{
        {"garbage", {1}, {"Page 1", "Page 3"}},
        {"direct", {}, {"Page 1", "Page 2", "Page 3"}},
        {"loop", {1, 2}, {"Page 1"}},
        {"truncated", {}, {"Page 1", "Page 2", ""}},
    };
    const QList<DamagedPdf> damaged = damagedPdfs();
    for (qsizetype k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.name);
        const PdfDocument document = open(damaged[k].bytes);
        ASSERT_EQ(document.pageCount(), 3);
        EXPECT_EQ(document.unreadablePages(), c.unreadable);
        QList<int> readable;
        for (int i = 0; i < 3; ++i) {
            if (c.unreadable.contains(i))
                continue;
            readable.append(i);
            // Every page that can be read has a handle, also one written in /Kids.
            EXPECT_FALSE(document.page(i).isNull()) << i;
        }
        auto copy = document.withPages(readable);
        ASSERT_TRUE(copy.ok());
        EXPECT_EQ(texts(copy.value()), c.kept);
        if (!c.unreadable.isEmpty()) {
            auto refused = document.withPages({0, 1, 2});
            ASSERT_FALSE(refused.ok());
            EXPECT_EQ(refused.error().code, PdfErrorCode::PageOutOfRange);
        }
    }
    // A page asked for twice, or no page at all, is refused too.
    const PdfDocument rich = open(richPdf());
    EXPECT_FALSE(rich.withPages({0, 0}).ok());
    EXPECT_FALSE(rich.withPages({}).ok());
    EXPECT_FALSE(rich.withPages({4}).ok());
}

TEST(PdfAssemble, LostTargetsGoAndTheRestFollowTheirPages)
{
    const PdfDocument rich = open(richPdf());
    // Pages 4 and 1: the link to page 4 follows it; the outline keeps One and
    // Four, re-pointed; Two lost its page and goes.
    auto copy = rich.withPages({3, 0});
    ASSERT_TRUE(copy.ok());
    const PdfDocument out = open(copy.value().writeToData().value());
    ASSERT_EQ(texts(out), (QStringList{"Page 4", "Page 1"}));
    const auto outline = out.outline();
    ASSERT_TRUE(outline.has_value());
    QStringList titles;
    QList<int> targets;
    for (const PdfOutlineItem& item : *outline) {
        titles << item.label;
        targets << (item.destination ? item.destination->pageIndex : -1);
    }
    EXPECT_EQ(titles, (QStringList{"One", "Four"}));
    EXPECT_EQ(targets, (QList<int>{1, 0}));
    QList<int> linkTargets;
    for (const PdfLink& link : out.page(1).links())
        linkTargets << link.targetPage;
    EXPECT_TRUE(linkTargets.contains(0));
    EXPECT_EQ(out.attributes().value(QStringLiteral("Title")).toString(), QStringLiteral("Rich fixture"));
}
