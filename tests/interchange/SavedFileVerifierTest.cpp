#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "interchange/SavedFileVerifier.h"
#include "platform/pdf/PdfDocument.h"
#include "support/RawObjectsPdf.h"

using namespace davu;

namespace {

// One page listing `annots` (references or nulls), with a square and an ink
// as objects 4 and 5.
QByteArray onePageDocument(const QByteArray& annots, int pages = 1)
{
    QByteArray kids = "3 0 R";
    for (int i = 1; i < pages; ++i)
        kids += " 3 0 R";
    return test::rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>",
        "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] >>",
        "<< /Type /Annot /Subtype /Ink /Rect [0 0 10 10] /InkList [[1 1 5 5]] >>",
    });
}

} // namespace

// The written bytes must reopen with every page's annotations as expected;
// anything else fails the save with a reason.
TEST(SavedFileVerifier, WrittenBytesMustHoldWhatTheDocumentHeld)
{
    PdfResult<PdfDocument> source = PdfDocument::openData(onePageDocument("4 0 R 5 0 R"));
    ASSERT_TRUE(source.ok());
    const SavedFileVerifier::Census expected = SavedFileVerifier::census(source.value());
    ASSERT_EQ(expected.subtypesByPage.at(0).size(), 2u);

    struct Case {
        const char* name;
        QByteArray bytes;
        bool holds;
    } cases[] = {
        {"the same annotations", onePageDocument("5 0 R 4 0 R"), true},
        {"annotations written as nulls", onePageDocument("null null"), false},
        {"one annotation lost", onePageDocument("4 0 R"), false},
        {"one annotation doubled", onePageDocument("4 0 R 5 0 R 5 0 R"), false},
        {"bytes that are no PDF", QByteArray("not a pdf"), false},
    };
    // The same verdicts for bytes in memory and for a written file read in place.
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.bytes) == c.bytes.size());
        file.close();
        for (const SaveStatus& status :
             {SavedFileVerifier::verify(c.bytes, expected), SavedFileVerifier::verifyFile(path, expected)}) {
            EXPECT_EQ(status.ok(), c.holds) << c.name;
            if (!status.ok()) {
                EXPECT_EQ(status.error().reason, SaveErrorReason::VerificationFailed) << c.name;
                EXPECT_FALSE(status.error().detail.isEmpty()) << c.name;
            }
        }
    }
    EXPECT_FALSE(SavedFileVerifier::verifyFile(dir.filePath(QStringLiteral("missing.pdf")), expected).ok());
}

namespace {

// Two pages, the second `second` (a page object, or a reference to one the
// file does not hold); object 4 is a square annotation.
QByteArray twoPageDocument(const QByteArray& second, const QByteArray& secondPage)
{
    return test::rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R " + second + "] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>",
        "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] >>",
        secondPage,
    });
}

} // namespace

// Damage a document had is the write's to carry, not to repeat: a page the
// document cannot read may come out empty, or as a reading of the written
// copy recovered it (with annotations the document could not see). A page
// the document reads but the written file does not is damage the write
// made.
TEST(SavedFileVerifier, DamageCarriedOverPassesDamageMadeFails)
{
    const QByteArray page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>";
    PdfResult<PdfDocument> damaged = PdfDocument::openData(twoPageDocument("9 0 R", page));
    PdfResult<PdfDocument> whole = PdfDocument::openData(twoPageDocument("5 0 R", page));
    ASSERT_TRUE(damaged.ok() && whole.ok());
    ASSERT_EQ(damaged.value().unreadablePages(), QList<int>{1});
    struct Case {
        const char* name;
        const PdfDocument& from;
        QByteArray written;
        bool holds;
    } cases[] = {
        {"the lost page recovered", damaged.value(), twoPageDocument("5 0 R", page), true},
        {"the lost page written empty", damaged.value(),
         twoPageDocument("5 0 R", "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>"), true},
        {"a page lost by the write", whole.value(), twoPageDocument("9 0 R", page), false},
    };
    for (const Case& c : cases) {
        const SaveStatus status = SavedFileVerifier::verify(c.written, SavedFileVerifier::census(c.from));
        EXPECT_EQ(status.ok(), c.holds) << c.name;
    }
}

namespace {

// Three pages listing `first`, `second` and `third` (references to the
// square, 6, and the ink, 7); `kids` the tree's list of them.
QByteArray threePageDocument(const QByteArray& first, const QByteArray& second, const QByteArray& third,
                             const QByteArray& kids = "3 0 R 4 0 R 5 0 R", int count = 3)
{
    const auto page = [](const QByteArray& annots) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>";
    };
    return test::rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(count) + " >>",
        page(first),
        page(second),
        page(third),
        "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] >>",
        "<< /Type /Annot /Subtype /Ink /Rect [0 0 10 10] /InkList [[1 1 5 5]] >>",
    });
}

} // namespace

// A save that changed the annotations of one page has the written file read
// on that page alone: what it lost or gained there fails the save as a
// census of every page would, and the other pages, which go out as the file
// had them, are not read at all (their readability is the write's own
// check of every page).
TEST(SavedFileVerifier, ASaveCountsThePagesItChanged)
{
    PdfResult<PdfDocument> source = PdfDocument::openData(threePageDocument("6 0 R 7 0 R", "6 0 R", "7 0 R"));
    ASSERT_TRUE(source.ok());
    const SavedFileVerifier::Census changed = SavedFileVerifier::census(source.value(), {1, 5});
    ASSERT_EQ(changed.pages, std::set<int>{1});
    ASSERT_EQ(changed.subtypesByPage.size(), 1u);
    const SavedFileVerifier::Census every = SavedFileVerifier::census(source.value());

    struct Case {
        const char* name;
        QByteArray written;
        bool holdsForChanged;
        bool holdsForEvery;
    } cases[] = {
        {"as the document holds it", threePageDocument("6 0 R 7 0 R", "6 0 R", "7 0 R"), true, true},
        {"the changed page lost its annotation", threePageDocument("6 0 R 7 0 R", "", "7 0 R"), false, false},
        {"its annotation written as a null", threePageDocument("6 0 R 7 0 R", "null", "7 0 R"), false, false},
        {"the changed page gained one", threePageDocument("6 0 R 7 0 R", "6 0 R 7 0 R", "7 0 R"), false, false},
        {"the changed page cannot be read", threePageDocument("6 0 R 7 0 R", "6 0 R", "7 0 R", "3 0 R 9 0 R 5 0 R"),
         false, false},
        {"a page short", threePageDocument("6 0 R 7 0 R", "6 0 R", "7 0 R", "3 0 R 4 0 R", 2), false, false},
        {"an untouched page lost one", threePageDocument("7 0 R", "6 0 R", "7 0 R"), true, false},
        {"an untouched page cannot be read", threePageDocument("6 0 R 7 0 R", "6 0 R", "7 0 R", "3 0 R 4 0 R 9 0 R"),
         true, false},
    };
    for (const Case& c : cases) {
        const SaveStatus status = SavedFileVerifier::verify(c.written, changed);
        EXPECT_EQ(status.ok(), c.holdsForChanged) << c.name;
        if (!status.ok())
            EXPECT_EQ(status.error().reason, SaveErrorReason::VerificationFailed) << c.name;
        EXPECT_EQ(SavedFileVerifier::verify(c.written, every).ok(), c.holdsForEvery) << c.name;
    }
    // The detail names the page, as a census of every page does.
    const SaveStatus lost = SavedFileVerifier::verify(threePageDocument("6 0 R 7 0 R", "", "7 0 R"), changed);
    ASSERT_FALSE(lost.ok());
    EXPECT_EQ(lost.error().detail,
              SavedFileVerifier::verify(threePageDocument("6 0 R 7 0 R", "", "7 0 R"), every).error().detail);
}

namespace {

// Two pages listing `first` and `second`: references to two inks of ours
// (models A and B, objects 5 and 6) and another program's ink (7).
QByteArray twoInksOfOurs(const QByteArray& first, const QByteArray& second)
{
    const auto page = [](const QByteArray& annots) {
        return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>";
    };
    const auto ink = [](const QByteArray& id) {
        return "<< /Type /Annot /Subtype /Ink /Rect [0 0 10 10] /InkList [[1 1 5 5]]" + id + " >>";
    };
    return test::rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        page(first),
        page(second),
        ink(" /VexaId (a)"),
        ink(" /VexaId (b)"),
        ink(""),
    });
}

} // namespace

// Our annotations are checked by the model each belongs to: the written
// file holds every one on the page it was put on. Two inks of ours that
// changed places, or one written where another program's was, hold the
// same kinds on each page and still fail.
TEST(SavedFileVerifier, EveryAnnotationOfOursIsOnItsPage)
{
    PdfResult<PdfDocument> source = PdfDocument::openData(twoInksOfOurs("5 0 R", "6 0 R 7 0 R"));
    ASSERT_TRUE(source.ok());
    const SavedFileVerifier::Census expected = SavedFileVerifier::census(source.value());
    ASSERT_EQ(expected.modelIdsByPage.at(1), std::multiset<QString>{QStringLiteral("b")});
    struct Case {
        const char* name;
        QByteArray written;
        bool holds;
    } cases[] = {
        {"each on its page", twoInksOfOurs("5 0 R", "7 0 R 6 0 R"), true},
        {"ours changed places", twoInksOfOurs("6 0 R", "5 0 R 7 0 R"), false},
        {"another program's in place of ours", twoInksOfOurs("5 0 R", "7 0 R 7 0 R"), false},
        {"ours in place of another program's", twoInksOfOurs("5 0 R", "6 0 R 6 0 R"), false},
    };
    for (const Case& c : cases) {
        for (const SaveStatus& status :
             {SavedFileVerifier::verify(c.written, expected),
              SavedFileVerifier::verify(c.written, SavedFileVerifier::census(source.value(), {0, 1}))}) {
            EXPECT_EQ(status.ok(), c.holds) << c.name;
            if (!status.ok())
                EXPECT_TRUE(status.error().detail.contains(QStringLiteral("of our annotations"))) << c.name;
        }
    }
}
