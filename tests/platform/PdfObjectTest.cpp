#include <gtest/gtest.h>

#include "PdfTestTools.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "support/RawObjectsPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

QByteArray zlib(const QByteArray& data)
{
    return qCompress(data, 9).mid(4); // Qt prefixes the zlib stream with its length
}

// Page 3 inherits its resources from the page tree node 2; object 6 holds
// values of every kind and a reference to an object that does not exist.
PdfDocument sampleDocument(const QByteArray& contentBody, const QByteArray& imageBody = {})
{
    return openPdf(rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R /Values 6 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /XObject << /Im1 5 0 R /Fm1 7 0 R >> "
        "/Font << /F1 8 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
        contentBody,
        imageBody.isEmpty() ? rawStream("\xFF\xD8\xFF\xD9", "/Subtype /Image /Width 1 /Height 1 /Filter /DCTDecode")
                            : imageBody,
        "<< /Int 42 /Real -2.5 /Name /Cloud /Text (caf\\351) /Rect [10 40 5 20] /Matrix [1 0 0 1 5 6] "
        "/Mixed [1 /N] /Bool true /Dangling 99 0 R /Ref 8 0 R >>",
        // A Form that draws itself: the walk must not loop.
        rawStream("/Im1 Do", "/Subtype /Form /BBox [0 0 1 1] /Resources << /XObject << /Self 7 0 R /Im1 5 0 R >> "
                             "/Font << /F2 8 0 R >> >>"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    }));
}

} // namespace

// Typed getters answer only for the kind they read; references are followed
// and remember the object they came from.
TEST(PdfObject, TypedGettersByKind)
{
    PdfDocument doc = sampleDocument(rawStream("q Q"));
    const PdfObject values = PdfObject::catalog(doc).get(u"/Values");
    ASSERT_TRUE(values.isDictionary());
    EXPECT_EQ(values.objectNumber(), 6);

    EXPECT_EQ(values.get(u"Int").toInteger(), 42);
    EXPECT_EQ(values.get(u"Int").toNumber(), 42.0);
    EXPECT_EQ(values.get(u"Real").toNumber(), -2.5);
    EXPECT_FALSE(values.get(u"Real").toInteger());
    EXPECT_EQ(values.get(u"Name").toName(), QStringLiteral("Cloud"));
    EXPECT_FALSE(values.get(u"Name").toText());
    EXPECT_EQ(values.get(u"Text").toText(), QStringLiteral("café"));
    EXPECT_EQ(values.get(u"Bool").toBool(), true);
    EXPECT_EQ(values.get(u"Rect").toRect(), QRectF(5, 20, 5, 20));
    EXPECT_EQ(values.get(u"Matrix").toMatrix(), QTransform(1, 0, 0, 1, 5, 6));
    EXPECT_FALSE(values.get(u"Mixed").toNumbers());
    EXPECT_FALSE(values.get(u"Matrix").toRect());
    EXPECT_TRUE(values.get(u"Missing").isNull());
    EXPECT_TRUE(values.get(u"Dangling").isNull());
    EXPECT_EQ(values.get(u"Ref").objectNumber(), 8);
    EXPECT_EQ(values.get(u"Ref").get(u"BaseFont").toName(), QStringLiteral("Helvetica"));
    EXPECT_TRUE(values.get(u"Ref").sameObject(PdfObject::catalog(doc).get(u"Values").get(u"Ref")));
    EXPECT_TRUE(values.get(u"Int").get(u"Anything").isNull());
    EXPECT_TRUE(values.get(u"Mixed").at(5).isNull());
}

// Stream data: filters undone, picture codecs left encoded and flagged, and
// a size limit that holds whatever the data inflates to.
TEST(PdfObject, StreamDataDecodesAndFlagsPictures)
{
    const QByteArray content = QByteArray("0 0 m 10 10 l S\n").repeated(200);
    PdfDocument doc = sampleDocument(rawStream(zlib(content), "/Filter /FlateDecode"));
    const PdfObject resources = PdfObject::pageResources(doc.page(0));
    ASSERT_TRUE(resources.isDictionary());

    PdfResult<PdfStreamData> page = PdfObject::pageDictionary(doc.page(0)).get(u"Contents").streamData();
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page.value().data, content);
    EXPECT_FALSE(page.value().imageEncoded);

    PdfResult<PdfStreamData> limited = PdfObject::pageDictionary(doc.page(0)).get(u"Contents").streamData(100);
    ASSERT_FALSE(limited.ok());
    EXPECT_EQ(limited.error().code, PdfErrorCode::TooLarge);

    PdfResult<PdfStreamData> jpeg = resources.get(u"XObject").get(u"Im1").streamData();
    ASSERT_TRUE(jpeg.ok());
    EXPECT_TRUE(jpeg.value().imageEncoded);
    EXPECT_EQ(jpeg.value().imageFilter, QStringLiteral("DCTDecode"));
    EXPECT_EQ(jpeg.value().data, QByteArray("\xFF\xD8\xFF\xD9"));

    EXPECT_FALSE(resources.streamData().ok()); // not a stream

    PdfDocument chained = sampleDocument(
        rawStream("q Q"), rawStream(zlib("\xFF\xD8\xFF\xD9"), "/Subtype /Image /Filter [/FlateDecode /DCTDecode]"));
    PdfResult<PdfStreamData> inner =
        PdfObject::pageResources(chained.page(0)).get(u"XObject").get(u"Im1").streamData();
    ASSERT_TRUE(inner.ok());
    EXPECT_TRUE(inner.value().imageEncoded);
    EXPECT_TRUE(inner.value().data.isEmpty());
}

// Walks enter Forms with their own resources, report the path, and end on a
// Form that draws itself.
TEST(PdfObject, ResourceWalksFollowFormsAndStopOnCycles)
{
    PdfDocument doc = sampleDocument(rawStream("q Q"));
    const PdfObject resources = PdfObject::pageResources(doc.page(0));

    QStringList seen;
    forEachXObject(resources, [&](const PdfXObjectVisit& v) {
        seen.append(v.path.join(u'>') + u':' + v.name + QLatin1String(v.isImage ? "=image" : v.isForm ? "=form" : "=?"));
        return true;
    });
    // Dictionary order; the Form's own entry for itself is reported, not entered.
    EXPECT_EQ(seen, (QStringList{QStringLiteral(":Im1=image"), QStringLiteral(":Fm1=form"),
                                 QStringLiteral("Fm1:Self=form"), QStringLiteral("Fm1:Im1=image")}));

    QStringList fonts;
    forEachFont(resources, [&](const PdfFontVisit& v) {
        fonts.append(v.path.join(u'>') + u':' + v.name);
        return true;
    });
    EXPECT_EQ(fonts, (QStringList{QStringLiteral(":F1"), QStringLiteral("Fm1:F2")}));

    int visits = 0;
    forEachXObject(resources, [&](const PdfXObjectVisit&) { return ++visits < 2; });
    EXPECT_EQ(visits, 2); // stopped by the visitor
}

// Page resources come from the nearest ancestor; a /Parent loop ends.
TEST(PdfObject, PageResourcesAreInheritedAndParentLoopsEnd)
{
    PdfDocument doc = sampleDocument(rawStream("q Q"));
    EXPECT_EQ(PdfObject::pageResources(doc.page(0)).get(u"Font").get(u"F1").objectNumber(), 8);

    PdfDocument loop = openPdf(rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 4 0 R /MediaBox [0 0 10 10] >>",
        "<< /Type /Pages /Parent 4 0 R /Kids [3 0 R] /Count 1 >>",
    }));
    if (loop.pageCount() > 0) {
        EXPECT_TRUE(PdfObject::pageResources(loop.page(0)).isNull());
    }
    EXPECT_TRUE(inheritedValue(PdfObject::catalog(loop).get(u"Pages").get(u"Kids").at(0), u"Resources").isNull());
}

// Field trees: types are inherited, a field reached twice is visited once,
// and levels from the limit on are not visited.
TEST(PdfObject, FieldWalkInheritsTypesWithGuards)
{
    QList<QByteArray> bodies{
        "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R 4 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
        "<< /FT /Sig /T (top) /Kids [5 0 R] >>",
        "<< /T (kid) /Parent 4 0 R /Kids [6 0 R 4 0 R] >>", // points back at its parent
        "<< /FT /Tx /T (text) /Kids [7 0 R] >>",
    };
    // 7 … 26: a chain twenty levels deep below the text field.
    for (int n = 7; n <= 26; ++n)
        bodies.append("<< /T (deep" + QByteArray::number(n) + ") /Kids [" + QByteArray::number(n + 1) + " 0 R] >>");
    bodies.append("<< /T (bottom) >>");
    PdfDocument doc = openPdf(rawObjectsPdf(bodies));

    QStringList visited;
    int deepest = 0;
    forEachField(PdfObject::catalog(doc).get(u"AcroForm").get(u"Fields"), [&](const PdfObject& field, const QString& type) {
        const QString t = field.get(u"T").toText().value_or(QString());
        if (!t.startsWith(u"deep"))
            visited.append(t + u'=' + type);
        else
            deepest = std::max(deepest, t.mid(4).toInt());
        return true;
    });
    EXPECT_EQ(visited, (QStringList{QStringLiteral("top=Sig"), QStringLiteral("kid=Sig"), QStringLiteral("text=Tx")}));
    // top is level 0, kid 1, text 2, deep7 3 … deep19 15; deep20 would be level 16.
    EXPECT_EQ(deepest, 19);

    const PdfObject kid = PdfObject::catalog(doc).get(u"AcroForm").get(u"Fields").at(0).get(u"Kids").at(0);
    EXPECT_EQ(inheritedValue(kid, u"FT").toName(), QStringLiteral("Sig"));
}
