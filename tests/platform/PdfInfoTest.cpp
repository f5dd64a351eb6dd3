/*
 * Checks that document-level data, namely the Info entries, the outline and the XMP packet,
 * survives being set and read back. Each test builds a small PDF in memory, changes it through
 * PdfDocument, and compares what a reopened document reports, so the expected values must come
 * through the written bytes rather than from the changed object. The XMP test sets Info entries
 * alone and then looks at the metadata stream, because the packet has to follow from them.
 */
#include <gtest/gtest.h>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "PdfTestTools.h"
#include "support/PdfFixtureBuilder.h"
#include "support/RawObjectsPdf.h"
#include "support/XmpProperties.h"

using namespace davu;
using namespace davu::test;

namespace {

// One page whose catalog holds `packet` as its XMP metadata stream.
QByteArray xmpPdf(const QByteArray& packet)
{
    // Objects are numbered by their place in the list, starting at 1, so the stream must stay
    // fourth for /Metadata 4 0 R to reach it.
    return rawObjectsPdf({"<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
                          rawStream(packet, "/Type /Metadata /Subtype /XML")});
}

} // namespace

TEST(PdfInfo, AttributesRoundTrip)
{
    // Reading is checked on the built file first, so a failure here is told apart from one in
    // writing.
    PdfDocument doc = openPdf(PdfFixtureBuilder().addPages(1).setInfo(QStringLiteral("Old title"), QStringLiteral("Ann")).build());
    EXPECT_EQ(doc.version(), QStringLiteral("1.7"));
    EXPECT_EQ(doc.attributes().value(QStringLiteral("Title")), QStringLiteral("Old title"));
    EXPECT_EQ(doc.attributes().value(QStringLiteral("Author")), QStringLiteral("Ann"));

    // Whole seconds in UTC, because a PDF date string holds no fraction of a second and the
    // comparison below is exact.
    const QDateTime when(QDate(2026, 12, 13), QTime(8, 30, 15), Qt::UTC);
    ASSERT_TRUE(doc.setAttributes({{QStringLiteral("Title"), QString::fromUtf8("Tiêu đề")},
                                   {QStringLiteral("Author"), QString()},
                                   {QStringLiteral("Keywords"), QStringList{QStringLiteral("a"), QStringLiteral("b c")}},
                                   {QStringLiteral("ModDate"), when}})
                    .ok());
    QVariantMap back = reopenPdf(doc).attributes();
    EXPECT_EQ(back.value(QStringLiteral("Title")), QString::fromUtf8("Tiêu đề"));
    EXPECT_TRUE(back.contains(QStringLiteral("Author"))); // stored empty
    EXPECT_EQ(back.value(QStringLiteral("Author")), QString());
    // A list is stored as one string joined with a comma and a space, so it comes back as text and
    // not as a list.
    EXPECT_EQ(back.value(QStringLiteral("Keywords")), QStringLiteral("a, b c"));
    EXPECT_EQ(back.value(QStringLiteral("ModDate")).toDateTime(), when);

    // The map replaces all the entries instead of merging into them: the title set above must be
    // gone after an empty one.
    ASSERT_TRUE(doc.setAttributes({}).ok());
    EXPECT_TRUE(reopenPdf(doc).attributes().isEmpty());
}

TEST(PdfInfo, OutlineRoundTripAndLoops)
{
    PdfDocument doc = openPdf(PdfFixtureBuilder().addPages(3).build());
    // A document without an outline gives no value, which is distinct from an outline with an
    // empty list.
    EXPECT_FALSE(doc.outline().has_value());
    PdfOutlineItem chapter{QStringLiteral("Chapter 1"), PdfDestination{0, QPointF(0, 792)}, true, {}};
    chapter.children = {PdfOutlineItem{QString::fromUtf8("Mục 1.1"), PdfDestination{1, QPointF(0, 500)}, false, {}},
                        PdfOutlineItem{QStringLiteral("No target"), std::nullopt, false, {}}};
    PdfOutlineItem appendix{QStringLiteral("Appendix"), PdfDestination{2, QPointF(0, 792)}, false, {}};
    const QList<PdfOutlineItem> items{chapter, appendix};
    ASSERT_TRUE(doc.setOutline(items).ok());
    PdfDocument back = reopenPdf(doc);
    ASSERT_TRUE(back.outline().has_value());
    // Compares the whole tree, including the nesting and the entry that has no destination.
    EXPECT_EQ(*back.outline(), items);
    const QByteArray bytes = doc.writeToData().valueOr({});
    EXPECT_FALSE(bytes.contains("/Dest"));

    ASSERT_TRUE(doc.setOutline(std::nullopt).ok());
    EXPECT_FALSE(reopenPdf(doc).outline().has_value());

    // An outline whose entries point back at each other is read once through.
    const QByteArray looped = "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >> endobj\n"
                              "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                              "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >> endobj\n"
                              "4 0 obj << /First 5 0 R >> endobj\n"
                              "5 0 obj << /Title (A) /Next 6 0 R /First 5 0 R /Dest [3 0 R /XYZ 0 100 0] >> endobj\n"
                              "6 0 obj << /Title (B) /Next 5 0 R >> endobj\n"
                              "trailer << /Root 1 0 R >>\n%%EOF\n";
    // These bytes have no cross-reference table, so opening them depends on finding the objects by
    // scanning. Entry 5 names itself as its first child and 6 leads back to 5; with each read
    // once, A and B remain as two top-level entries.
    PdfDocument loop = openPdf(looped);
    ASSERT_TRUE(loop.outline().has_value());
    ASSERT_EQ(loop.outline()->size(), 2);
    // Object 3 is the only page, hence index 0. The y of 100 is kept as the file has it, measured
    // from the bottom; turned to a top-down value on this page 100 high, it would be 0.
    EXPECT_EQ(loop.outline()->at(0).destination, (PdfDestination{0, QPointF(0, 100)}));
}

// The XMP packet says what Info says after it changed, whatever form the
// packet has; one that cannot be read that way goes, and one that holds
// none of Info's entries is left byte for byte.
TEST(PdfInfo, XmpSaysWhatInfoSays)
{
    const QByteArray rdf = "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>";
    const QByteArray dc = "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>";
    const QByteArray titled = "<x:xmpmeta xmlns:x='adobe:ns:meta/'>" + rdf + dc
                              + "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Old</rdf:li></rdf:Alt></dc:title>"
                                "</rdf:Description></rdf:RDF></x:xmpmeta>";
    const QByteArray formatOnly = "<x:xmpmeta xmlns:x='adobe:ns:meta/'>" + rdf + dc
                                  + "<dc:format>application/pdf</dc:format></rdf:Description></rdf:RDF></x:xmpmeta>";
    const QVariantMap renamed{{QStringLiteral("Title"), QStringLiteral("New")},
                              {QStringLiteral("Author"), QStringLiteral("Ann")},
                              {QStringLiteral("ModDate"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC)}};
    struct Case {
        const char* name;
        QByteArray packet;
        QVariantMap attributes;
        // An empty map differs from none: the packet must still be there, but with no properties
        // in it.
        std::optional<QMap<QString, QStringList>> after; // none: the packet is gone
        bool sameBytes = false;
    };
    // Title, Author and ModDate appear under these XMP names, and the UTC time ends in Z.
    const QMap<QString, QStringList> renamedXmp{{"dc:title", {"New"}},
                                                {"dc:creator", {"Ann"}},
                                                {"xmp:ModifyDate", {"2026-01-02T03:04:05Z"}}};
    // Two cases pass no attributes. With a dc:title in the packet, the title has to be removed;
    // with only dc:format, which has no counterpart in Info, nothing may be touched.
    const Case cases[] = {
        {"a packet with no rdf:RDF yet", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>", renamed, renamedXmp},
        {"NUL bytes after the packet", titled + QByteArray(8, '\0'), renamed, renamedXmp},
        {"Info emptied", titled, {}, QMap<QString, QStringList>{}},
        {"not XML", "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF>", renamed, std::nullopt},
        {"nothing of Info in it, nothing to write", formatOnly, {}, QMap<QString, QStringList>{{"dc:format", {"application/pdf"}}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfDocument doc = openPdf(xmpPdf(c.packet));
        ASSERT_TRUE(doc.setAttributes(c.attributes).ok());
        const PdfObject metadata = PdfObject::catalog(reopenPdf(doc)).get(u"Metadata");
        if (!c.after) {
            EXPECT_TRUE(metadata.isNull());
            continue;
        }
        ASSERT_TRUE(metadata.isStream());
        const QByteArray packet = metadata.streamData().value().data;
        EXPECT_EQ(propertiesText(xmpProperties(packet)), propertiesText(*c.after)) << packet.toStdString();
        // Equal properties would not show that the packet had been written anew with the same
        // meaning, so the bytes are compared as well.
        if (c.sameBytes)
            EXPECT_EQ(packet, c.packet);
    }
}
