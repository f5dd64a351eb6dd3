#include <gtest/gtest.h>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "support/RawObjectsPdf.h"

using namespace davu;
using namespace davu::test;

namespace {

// A file MuPDF has to repair (its table is not where startxref says),
// whose last object is an object stream holding objects 5 and 6, in that
// order. The file holds them before the stream too, as nothing: the repair
// reads them from the stream.
QByteArray repairedWithObjectStream(const QByteArray& pageTreeRoot, const QByteArray& object5,
                                    const QByteArray& object6)
{
    const QByteArray header = "5 0 6 " + QByteArray::number(object5.size() + 1) + " ";
    QByteArray bytes = rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R /Probe 6 0 R >>",
        pageTreeRoot,
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "null",
        "null",
        "null",
        rawStream(header + object5 + " " + object6, "/Type /ObjStm /N 2 /First " + QByteArray::number(header.size())),
    });
    const qsizetype at = bytes.lastIndexOf("startxref\n") + 10;
    bytes.replace(at, bytes.indexOf('\n', at) - at, "999999");
    return bytes;
}

constexpr const char* onePage = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";

} // namespace

// What a damaged object stream cannot give reads as nothing at every read,
// the later ones refused without the stream; a document opened after it
// reads the same numbers from its own stream.
TEST(PdfUnreadableObjects, ARefusalBelongsToItsDocument)
{
    const QByteArray damaged = repairedWithObjectStream(onePage, "<< 12 /A >>", "<< /Value 42 >>");
    const QByteArray sound = repairedWithObjectStream(onePage, "<< /A 12 >>", "<< /Value 42 >>");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        {
            PdfResult<PdfDocument> opened = PdfDocument::openData(damaged);
            ASSERT_TRUE(opened.ok());
            for (int read = 0; read < 2; ++read)
                EXPECT_TRUE(PdfObject::catalog(opened.value()).get(u"Probe").isNull()) << "read " << read;
            EXPECT_EQ(opened.value().pageCount(), 1);
        }
        PdfResult<PdfDocument> opened = PdfDocument::openData(sound);
        ASSERT_TRUE(opened.ok());
        EXPECT_EQ(PdfObject::catalog(opened.value()).get(u"Probe").get(u"Value").toInteger(), 42);
    }
}

// A page tree node the damaged stream lost is refused on its first read,
// then read leniently on opening and held as the file's: from then on it
// is read as held, with its pages.
TEST(PdfUnreadableObjects, ANodeReadLenientlyIsNotRefused)
{
    const QByteArray bytes = repairedWithObjectStream("<< /Type /Pages /Kids [6 0 R] /Count 1 >>", "<< 12 /A >>",
                                                      "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 >>");
    PdfResult<PdfDocument> opened = PdfDocument::openData(bytes);
    ASSERT_TRUE(opened.ok());
    const PdfDocument& doc = opened.value();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_TRUE(doc.isReadablePage(0));
    EXPECT_EQ(doc.page(0).index(), 0);
    EXPECT_EQ(PdfObject::catalog(doc).get(u"Probe").get(u"Count").toInteger(), 1);
}
