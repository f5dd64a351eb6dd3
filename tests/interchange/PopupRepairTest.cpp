// Popups whose /Parent no longer names an annotation on their page are linked
// again, for a write, to the listed annotation that matches the stale
// parent; the document is put back afterwards.
#include <gtest/gtest.h>

#include "interchange/NativePopupMap.h"
#include "pdfraw/PDFRawFile.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/PdfTestTools.h"
#include "support/TempEnvironment.h"

#include <QMap>

using namespace davu;
using namespace davu::test;

namespace {

// Objects numbered from 1 (1 catalog, 2 pages, 3 page); `generations` gives
// other generations than 0 by number.
QByteArray pdfWith(const QList<QByteArray>& bodies, const QMap<int, int>& generations = {})
{
    QByteArray out = "%PDF-1.7\n";
    // Byte position of each object, in number order; the cross-reference table is written from it.
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < bodies.size(); ++i) {
        // Recorded before the object is appended, because the table must point at the first byte
        // of its "n g obj" line.
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " " + QByteArray::number(generations.value(int(i + 1))) + " obj\n"
               + bodies[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The section starts at object 0, the head of the free list with generation 65535, so its
    // count is one more than the number of bodies.
    out += "xref\n0 " + QByteArray::number(bodies.size() + 1) + "\n0000000000 65535 f \n";
    // Table entries have a fixed width of 20 bytes: 10 digits of offset, a space, 5 digits of
    // generation, a space, "n", and a two-byte ending. Numbers missing from the map get generation
    // 0.
    for (qsizetype i = 0; i < offsets.size(); ++i)
        out += QByteArray::number(offsets[i]).rightJustified(10, '0') + " "
               + QByteArray::number(generations.value(int(i + 1))).rightJustified(5, '0') + " n \n";
    out += "trailer\n<< /Size " + QByteArray::number(bodies.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// The first three objects are fixed, so the annotations passed in are numbered from 4. `annots` is
// raw PDF text, which lets a test leave an object off the page or put something other than an
// array there.
QList<QByteArray> onePage(const QByteArray& annots, const QList<QByteArray>& annotations)
{
    QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots " + annots + " >>"};
    return bodies + annotations;
}

// Declared ahead because popupLinks uses it before its definition.
std::optional<PDFRawObject::Reference> referenceIn(const PDFRawFile& file, int64_t object, const char* key);

// Every object's /Parent and /Popup as a written file holds them.
QMap<int64_t, QString> popupLinks(const QByteArray& pdf)
{
    QMap<int64_t, QString> links;
    auto parsed = PDFRawFile::parse(pdf);
    if (!parsed.ok())
        return links;
    for (const auto& [num, entry] : parsed.value().xrefEntries()) {
        QString text;
        for (const char* key : {"Parent", "Popup"}) {
            if (const auto ref = referenceIn(parsed.value(), num, key))
                text += QStringLiteral("%1 %2 %3 R ").arg(QLatin1String(key)).arg(ref->objNum).arg(ref->gen);
        }
        // Objects without either key are entered with an empty text, so an object that appears or
        // vanishes also makes two maps differ.
        links.insert(num, text);
    }
    return links;
}

// What a write of `bytes` holds with the popups relinked (nothing when no
// popup was), and that the document is as it was after.
std::optional<QByteArray> relinkedWrite(const QByteArray& bytes)
{
    PdfResult<PdfDocument> opened = PdfDocument::openData(bytes);
    if (!opened.ok())
        return std::nullopt;
    PdfDocument doc = opened.value();
    // Taken from a write rather than from `bytes`, so that the state before and the state after
    // have both gone through the same writer.
    const QMap<int64_t, QString> before = popupLinks(doc.writeToData().valueOr({}));
    NativePopupMap::PopupRelinks relinks = NativePopupMap::relinkStrayPopups(doc);
    if (relinks.changes.empty())
        return std::nullopt;
    // Must happen between relinking and undoing, as the new links exist in the document only for
    // that span.
    const QByteArray written = doc.writeToData().valueOr({});
    NativePopupMap::undoRelinks(relinks);
    EXPECT_EQ(popupLinks(doc.writeToData().valueOr({})), before) << "the document is put back";
    return written;
}

// Gives the reference itself without following it. A missing object, an absent key, or a value
// held directly all come back as nothing.
std::optional<PDFRawObject::Reference> referenceIn(const PDFRawFile& file, int64_t object, const char* key)
{
    auto o = file.object(object);
    if (!o.ok() || !o.value())
        return std::nullopt;
    const PDFRawObject* v = o.value()->get(key);
    if (!v || !v->isReference())
        return std::nullopt;
    return v->reference();
}

} // namespace

TEST(PopupRepair, StalePopupsAreLinkedToTheMatchingListedAnnotation)
{
    // In each case object 5 is a listed popup whose /Parent is object 6, which the page does not
    // list. It is relinked to 4 only when 4 matches 6 in subtype, rectangle and contents. A side
    // 0.005 off (10 against 10.005) passes and one 0.02 off does not; contents must be equal or
    // absent on both. A stale parent that is itself a popup, or a rectangle without four numbers,
    // matches nothing.
    const struct {
        const char* name;
        QByteArray listed; // object 4, on the page
        QByteArray stale;  // object 6, not on the page
        bool repaired;
    } cases[] = {
        {"rectangle within 0.01", "<< /Type /Annot /Subtype /Highlight /Rect [10 10 100 30] >>",
         "<< /Type /Annot /Subtype /Highlight /Rect [10 10.005 100 30] >>", true},
        {"same contents", "<< /Subtype /Text /Rect [10 10 30 30] /Contents (hi) >>",
         "<< /Subtype /Text /Rect [10 10 30 30] /Contents (hi) >>", true},
        {"rectangle 0.02 off", "<< /Subtype /Highlight /Rect [10 10 100 30] >>",
         "<< /Subtype /Highlight /Rect [10 10.02 100 30] >>", false},
        {"contents on one side", "<< /Subtype /Highlight /Rect [10 10 100 30] >>",
         "<< /Subtype /Highlight /Rect [10 10 100 30] /Contents (x) >>", false},
        {"other contents", "<< /Subtype /Text /Rect [10 10 30 30] /Contents (a) >>",
         "<< /Subtype /Text /Rect [10 10 30 30] /Contents (b) >>", false},
        {"other subtype", "<< /Subtype /Underline /Rect [10 10 100 30] >>",
         "<< /Subtype /Highlight /Rect [10 10 100 30] >>", false},
        {"stale parent is a popup", "<< /Subtype /Popup /Rect [10 10 100 30] >>",
         "<< /Subtype /Popup /Rect [10 10 100 30] >>", false},
        {"three-number rectangle", "<< /Subtype /Highlight /Rect [10 10 100] >>",
         "<< /Subtype /Highlight /Rect [10 10 100] >>", false},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = pdfWith(onePage("[4 0 R 5 0 R]", {c.listed,
                                                  "<< /Subtype /Popup /Rect [200 200 300 300] /Parent 6 0 R >>",
                                                  c.stale}));
        const std::optional<QByteArray> out = relinkedWrite(bytes);
        ASSERT_EQ(out.has_value(), c.repaired) << c.name;
        if (!out)
            continue;
        auto parsed = PDFRawFile::parse(*out);
        ASSERT_TRUE(parsed.ok()) << c.name;
        // Both directions are checked: the popup names its new parent, and the parent, which had
        // no /Popup before, names the popup.
        EXPECT_EQ(referenceIn(parsed.value(), 5, "Parent"), (PDFRawObject::Reference{4, 0})) << c.name;
        EXPECT_EQ(referenceIn(parsed.value(), 4, "Popup"), (PDFRawObject::Reference{5, 0})) << c.name;
    }
}

// The stray popup is relinked whichever page of several lists it, the
// others listing links only or nothing.
TEST(PopupRepair, StrayPopupIsRelinkedOnWhicheverPageListsIt)
{
    for (int holder = 0; holder < 3; ++holder) {
        QList<QByteArray> bodies{"<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>"};
        for (int p = 0; p < 3; ++p) {
            // With holder 0, page 0 lists everything, page 1 has no /Annots and page 2 lists just
            // the link. With holder 1, pages 0 and 2 both list just the link. The search must
            // therefore get past pages that offer nothing.
            const QByteArray annots = p == holder ? "/Annots [6 0 R 7 0 R 8 0 R]" : p == 1 ? "" : "/Annots [6 0 R]";
            bodies << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + annots + " >>";
        }
        // Three pages take the numbers 3 to 5, so these are 6 the link, 7 the listed highlight, 8
        // the popup and 9 its stale parent, which no page lists.
        bodies << "<< /Subtype /Link /Rect [0 0 10 10] >>"
               << "<< /Subtype /Highlight /Rect [10 10 100 30] >>"
               << "<< /Subtype /Popup /Rect [200 200 300 300] /Parent 9 0 R >>"
               << "<< /Subtype /Highlight /Rect [10 10 100 30] >>";
        const std::optional<QByteArray> out = relinkedWrite(pdfWith(bodies));
        ASSERT_TRUE(out.has_value()) << "page " << holder;
        auto parsed = PDFRawFile::parse(*out);
        ASSERT_TRUE(parsed.ok()) << "page " << holder;
        EXPECT_EQ(referenceIn(parsed.value(), 8, "Parent"), (PDFRawObject::Reference{7, 0})) << "page " << holder;
        EXPECT_EQ(referenceIn(parsed.value(), 7, "Popup"), (PDFRawObject::Reference{8, 0})) << "page " << holder;
    }
}

TEST(PopupRepair, SoundFilesAndUnreadableAnnotsGiveNothing)
{
    // Popup and note are both listed and name each other, so there is nothing to relink.
    EXPECT_FALSE(relinkedWrite(
        pdfWith(onePage("[4 0 R 5 0 R]", {"<< /Subtype /Text /Rect [10 10 30 30] /Popup 5 0 R >>",
                                          "<< /Subtype /Popup /Rect [200 200 300 300] /Parent 4 0 R >>"}))));
    // Here /Annots refers to object 7, but the file ends at object 3.
    EXPECT_FALSE(relinkedWrite(pdfWith(onePage("7 0 R", {}))));
}

TEST(PopupRepair, EachTargetIsUsedOnceWhateverTheGenerations)
{
    // Both stale parents match object 4 equally well. The first popup takes it, so the second has
    // to go to 5 instead of sharing it. Objects 4 and 7 have generation 2, which the references in
    // /Annots must repeat.
    const QByteArray highlight = "<< /Subtype /Highlight /Rect [10 10 100 30] >>";
    // 4 and 5 are identical highlights; 6 and 7 popups of stale copies 8 and 9.
    const QByteArray bytes = pdfWith(
        onePage("[4 2 R 5 0 R 6 0 R 7 2 R]",
                {highlight, highlight, "<< /Subtype /Popup /Rect [0 0 1 1] /Parent 8 0 R >>",
                 "<< /Subtype /Popup /Rect [0 0 1 1] /Parent 9 0 R >>", highlight, highlight}),
        {{4, 2}, {7, 2}});
    const std::optional<QByteArray> out = relinkedWrite(bytes);
    ASSERT_TRUE(out);
    auto parsed = PDFRawFile::parse(*out);
    ASSERT_TRUE(parsed.ok());
    // Each reference names its object with the generation the written file
    // gives it.
    const auto as = [&](int64_t num) {
        // The generation is looked up in the written file because a writer may renumber it. An
        // object that is not there gives -1, which matches no real reference.
        const auto entry = parsed.value().xrefEntries().find(num);
        return PDFRawObject::Reference{num, entry == parsed.value().xrefEntries().end() ? -1 : entry->second.gen};
    };
    // Popup 6 goes from stale parent 8 to 4, and popup 7 from 9 to 5, each pair following the
    // order of the page's list.
    EXPECT_EQ(referenceIn(parsed.value(), 6, "Parent"), as(4));
    EXPECT_EQ(referenceIn(parsed.value(), 7, "Parent"), as(5));
    EXPECT_EQ(referenceIn(parsed.value(), 4, "Popup"), as(6));
    EXPECT_EQ(referenceIn(parsed.value(), 5, "Popup"), as(7));
    // An outside check of the file's structure, run where qpdf is installed; exit code 0 means it
    // reported neither errors nor warnings.
    if (haveTool("qpdf")) {
        TempEnvironment env;
        const QString path = env.root() + QStringLiteral("/repaired.pdf");
        ASSERT_TRUE(writeFile(path, *out));
        const ToolRun check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path});
        EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    }
}

// Popups their old parent did not name all follow it to the matching listed
// annotation, which keeps naming the popup it names.
TEST(PopupRepair, PopupsTheStaleParentDidNotNameFollowWithoutTakingItsPlace)
{
    // The highlight already names popup 5, so its /Popup is taken before the stray ones arrive.
    const QByteArray highlight = "<< /Subtype /Highlight /Rect [10 10 100 30] /Popup 5 0 R >>";
    // 4 listed with its popup 5; 6 and 7 popups of the stale copy 8, which names 9.
    const QByteArray bytes = pdfWith(onePage("[4 0 R 5 0 R 6 0 R 7 0 R]",
                                             {highlight, "<< /Subtype /Popup /Rect [0 0 1 1] /Parent 4 0 R >>",
                                              "<< /Subtype /Popup /Rect [0 0 1 1] /Parent 8 0 R >>",
                                              "<< /Subtype /Popup /Rect [0 0 1 1] /Parent 8 0 R >>",
                                              "<< /Subtype /Highlight /Rect [10 10 100 30] /Popup 9 0 R >>",
                                              "<< /Subtype /Popup /Rect [0 0 1 1] /Parent 8 0 R >>"}));
    const std::optional<QByteArray> out = relinkedWrite(bytes);
    ASSERT_TRUE(out);
    auto parsed = PDFRawFile::parse(*out);
    ASSERT_TRUE(parsed.ok());
    // Popups 6 and 7 share the stale parent 8 and both move to its one match, 4. Object 8 names 9,
    // which the page does not list, so neither of them has a claim to be the popup that 4 names.
    EXPECT_EQ(referenceIn(parsed.value(), 6, "Parent"), (PDFRawObject::Reference{4, 0}));
    EXPECT_EQ(referenceIn(parsed.value(), 7, "Parent"), (PDFRawObject::Reference{4, 0}));
    // Still 5: moving the two strays must not overwrite a link that was sound, or popup 5 would
    // lose its place.
    EXPECT_EQ(referenceIn(parsed.value(), 4, "Popup"), (PDFRawObject::Reference{5, 0}));
}
