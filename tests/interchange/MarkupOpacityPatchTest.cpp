/*
 * Checks patchMarkupOpacity, which gives annotations marked with a /VexaCA string the standard /CA
 * entry by appending an update to the file on disk. Each test lays out a small PDF with
 * markupFile, writes it to a temporary directory, runs the patch and compares the bytes before and
 * after. The return value counts patched annotations, and a result of 0 goes with an unchanged
 * file.
 */
#include "RawTextFixtures.h"

#include "interchange/PDFFileAttachmentEmbedder.h"
#include "pdfraw/PDFRawFile.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
using E = PDFFileAttachmentEmbedder;

namespace {

// `extra` sits last in the dictionary, which lets the tests compare the end of a patched body with
// the marker followed by the new entry.
QByteArray highlight(const QByteArray& extra)
{
    return "<< /Type /Annot /Subtype /Highlight /Rect [10 10 50 20] /QuadPoints [10 20 50 20 10 10 50 10] "
           "/C [1 1 0] " + extra + " >>";
}

// Catalog 1, pages 2, page 3 listing annotations 5 to 7.
QByteArray markupFile(const QByteArray& a5, const QByteArray& a6, const QByteArray& a7,
                      const QByteArray& catalog = "<< /Type /Catalog /Pages 2 0 R >>")
{
    // Object number 4 is left unused, so the section lists 1 to 3 and 5 to 7. /Size is one more
    // than the highest number, 7 + 1 = 8.
    ByteLayout l;
    l.object(1, catalog).object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    l.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [5 0 R 6 0 R 7 0 R] >>");
    l.object(5, a5).object(6, a6).object(7, a7);
    l.section({1, 2, 3, 5, 6, 7}, "<< /Size 8 /Root 1 0 R >>");
    return l.bytes;
}

} // namespace

TEST(MarkupOpacityPatch, MarkedAnnotationsGainCAAndTheCatalogAVersion)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("m.pdf");
    const QByteArray before = markupFile(highlight("/VexaCA (0.350)"), highlight("/VexaCA (0.3456)"), highlight(""));
    ASSERT_TRUE(writeAll(pdf, before));
    // Objects 5 and 6 carry the marker and 7 does not. The catalog is rewritten too but is not
    // counted.
    ASSERT_EQ(E::patchMarkupOpacity(pdf), 2);

    const QByteArray after = readAll(pdf);
    // The original bytes must stay in place, since the old xref offsets still point into them.
    ASSERT_TRUE(after.startsWith(before));
    const QByteArray update = after.mid(before.size());
    EXPECT_LT(update.indexOf("\n5 0 obj\n"), update.indexOf("\n6 0 obj\n"));
    EXPECT_LT(update.indexOf("\n6 0 obj\n"), update.indexOf("\n1 0 obj\n"));
    EXPECT_FALSE(update.contains("\n7 0 obj\n"));
    // Each subsection header gives a first object number and a count; 5 and 6 get one each
    // although they are neighbours.
    EXPECT_TRUE(update.contains("xref\n1 1\n") && update.contains("\n5 1\n") && update.contains("\n6 1\n"));
    const auto trailer = E::readTrailer(after);
    // The update only replaces existing objects, so the size does not grow.
    EXPECT_EQ(trailer->size, 8);
    // /Prev leads back to the original xref section, where the objects that were not rewritten are
    // found.
    EXPECT_TRUE(trailer->dictText.contains("/Prev " + QByteArray::number(E::readTrailer(before)->prevStartxref) + " >>"));

    const auto map = xrefOf(after);
    EXPECT_TRUE(E::objectBody(5, after, map)->endsWith("/VexaCA (0.350)  /CA 0.350 >>"));
    // The value is written with three decimals, so 0.3456 becomes 0.346.
    EXPECT_TRUE(E::objectBody(6, after, map)->endsWith("/VexaCA (0.3456)  /CA 0.346 >>"));
    // Annotation opacity came with PDF 1.4, so a catalog without a version gains one.
    EXPECT_EQ(E::objectBody(1, after, map), "<< /Type /Catalog /Pages 2 0 R  /Version /1.4 >>");

    // Other readers see the opacity; a second run finds nothing left to do.
    auto doc = PdfDocument::openFile(pdf);
    ASSERT_TRUE(doc.ok());
    const auto annots = doc.value().page(0).annotations();
    ASSERT_EQ(annots.size(), 3);
    EXPECT_NEAR(annots[0].value("/CA").toDouble(), 0.35, 1e-6);
    EXPECT_TRUE(PDFRawFile::parse(after).ok());
    // The annotations now hold /CA, which excludes them from another patch.
    EXPECT_EQ(E::patchMarkupOpacity(pdf), 0);
    EXPECT_EQ(readAll(pdf), after);
}

TEST(MarkupOpacityPatch, ValuesThatAreNotAnOpenOpacityAreLeftAlone)
{
    // Only a plain number strictly between 0 and 1 qualifies, so both end values, padding spaces
    // and the hex string form are passed over. An existing /CA wins whether it stands before or
    // after the marker.
    const std::vector<QByteArray> unpatched = {
        "/VexaCA (1.000)", "/VexaCA (0.000)", "/VexaCA ( 0.5)", "/VexaCA (0.5 )", "/VexaCA (abc)", "/VexaCA ()",
        "/VexaCA <302E35>", "/VexaCA (0.500) /CA 0.5", "/CA 1 /VexaCA (0.500)", "/VexaCA (nan)", "/VexaCA (-0.5)"};
    QTemporaryDir dir;
    for (const QByteArray& extra : unpatched) {
        const QString pdf = dir.filePath("u.pdf");
        const QByteArray before = markupFile(highlight(extra), highlight(""), highlight(""));
        ASSERT_TRUE(writeAll(pdf, before));
        EXPECT_EQ(E::patchMarkupOpacity(pdf), 0) << extra.constData();
        EXPECT_EQ(readAll(pdf), before) << extra.constData();
    }

    // Stream data that holds the key (an attached PDF of ours) is never edited.
    const QByteArray data = "1 0 obj << /VexaCA (0.5) >> endobj";
    const QString pdf = dir.filePath("s.pdf");
    // Object 5 is itself the stream, and its data looks like a marked object 1, which a plain
    // search through the bytes would find.
    const QByteArray before = markupFile("<< /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
                                             + "\nendstream",
                                         highlight(""), highlight(""));
    ASSERT_TRUE(writeAll(pdf, before));
    EXPECT_EQ(E::patchMarkupOpacity(pdf), 0);
    // A file that does not exist also gives 0, so the result alone does not tell failure from
    // nothing to patch.
    EXPECT_EQ(E::patchMarkupOpacity(dir.filePath("missing.pdf")), 0);
}

// A catalog that already has a /Version keeps it, and the update then holds the annotation alone.
TEST(MarkupOpacityPatch, ACatalogWithAVersionIsNotRewritten)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("v.pdf");
    const QByteArray before = markupFile(highlight("/VexaCA (0.500)"), highlight(""), highlight(""),
                                         "<< /Type /Catalog /Pages 2 0 R /Version /1.7 >>");
    ASSERT_TRUE(writeAll(pdf, before));
    ASSERT_EQ(E::patchMarkupOpacity(pdf), 1);
    // Only the appended bytes are searched, because the original part has its own header for
    // object 1.
    const QByteArray update = readAll(pdf).mid(before.size());
    EXPECT_TRUE(update.contains("\n5 0 obj\n"));
    EXPECT_FALSE(update.contains("\n1 0 obj\n"));
}
