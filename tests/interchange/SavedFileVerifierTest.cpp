#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "InterchangeTestSupport.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/SavedFileVerifier.h"
#include "model/InkAnnotation.h"
#include "platform/core/WriteFaults.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfAnnotation.h"
#include "platform/pdf/PdfPage.h"
#include "platform/pdf/PdfUpdateLeftPages.h"
#include "support/DamagedPdf.h"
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
        // Nor does what a page the document cannot read draws.
        EXPECT_EQ(SavedFileVerifier::verify(c.written, SavedFileVerifier::census(c.from), {}, c.from).ok(), c.holds)
            << c.name;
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

namespace {

// Three pages with words of their own (contents 6, 7 and 8), in one font
// (9); page two also draws a Form (10). The parts of page two that a case
// changes are given as written.
struct DrawnPages {
    QByteArray secondContents = "7 0 R";
    QByteArray secondFont = "9 0 R";
    QByteArray secondTurn = "0";
    QByteArray form = "10 0 R";

    QByteArray bytes() const
    {
        const auto page = [](const QByteArray& contents, const QByteArray& resources, const QByteArray& more) {
            return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " + contents + " /Resources << "
                + resources + " >>" + more + " >>";
        };
        const auto words = [](const QByteArray& text) {
            return test::rawStream("BT /F1 24 Tf 72 700 Td (" + text + ") Tj ET");
        };
        return test::rawObjectsPdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
            page("6 0 R", "/Font << /F1 9 0 R >>", ""),
            page(secondContents, "/Font << /F1 " + secondFont + " >> /XObject << /Fm " + form + " >>",
                 " /Rotate " + secondTurn),
            page("8 0 R", "/Font << /F1 9 0 R >>", ""),
            words("Page one"),
            test::rawStream("BT /F1 24 Tf 72 700 Td (Page two) Tj ET q /Fm Do Q"),
            words("Page three"),
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            test::rawStream("0 0 m 100 100 l S", "/Type /XObject /Subtype /Form /BBox [0 0 200 200]"),
        });
    }
};

// `file` with an update appended: `objects` (number, body) written anew,
// and the objects `freed` listed free, as a writer that lost them would.
QByteArray appendedUpdate(const QByteArray& file, const QList<std::pair<int, QByteArray>>& objects,
                          const QList<int>& freed)
{
    const QByteArray previous = file.mid(file.lastIndexOf("startxref") + 9).trimmed().split('\n').value(0).trimmed();
    const PdfResult<PdfDocument> opened = PdfDocument::openData(file);
    const PdfObject trailer = opened.ok() ? PdfObject::trailer(opened.value()) : PdfObject();
    int size = int(trailer.get(u"Size").toInteger().value_or(0));
    const QByteArray root = QByteArray::number(trailer.get(u"Root").objectNumber()) + " 0 R";
    QByteArray out = file;
    if (!out.endsWith('\n'))
        out += '\n';
    std::map<int, QByteArray> rows;
    for (const auto& [number, body] : objects) {
        rows[number] = QByteArray::number(out.size()).rightJustified(10, '0') + " 00000 n \n";
        out += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    for (const int number : freed)
        rows[number] = "0000000000 00001 f \n";
    const qsizetype table = out.size();
    out += "xref\n";
    for (const auto& [number, row] : rows) {
        out += QByteArray::number(number) + " 1\n" + row;
        size = std::max(size, number + 1);
    }
    out += "trailer\n<< /Size " + QByteArray::number(size) + " /Root " + root + " /Prev " + previous
        + " >>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    return out;
}

} // namespace

// Every page draws in the written file what it draws in the document the
// file was written from, whether the save changed it or not: a write that
// empties a page, gives it another page's words, loses a Form or a font it
// draws with, or lists its drawing free in an appended table, fails as
// VerificationFailed, though every page still opens and holds its
// annotations, and though the save changed another page. A page turned in
// the document (the page manager) is compared turned.
TEST(SavedFileVerifier, EveryPageDrawsWhatTheDocumentDraws)
{
    const QByteArray file = DrawnPages().bytes();
    DrawnPages turned;
    turned.secondTurn = "90";
    struct Case {
        const char* name;
        QByteArray from;
        QByteArray written;
        bool holds;
    } cases[] = {
        {"as the document draws", file, file, true},
        {"an update that leaves every object where it was", file,
         appendedUpdate(file, {{11, "<< /Type /Annot /Subtype /Square /Rect [0 0 10 10] >>"}}, {}), true},
        {"a page emptied", file, DrawnPages{"[]"}.bytes(), false},
        {"a page given another page's words", file, DrawnPages{"8 0 R"}.bytes(), false},
        {"a page without its font", file, DrawnPages{"7 0 R", "99 0 R"}.bytes(), false},
        {"a page without its Form", file, DrawnPages{"7 0 R", "9 0 R", "0", "99 0 R"}.bytes(), false},
        {"an unchanged page's drawing written free in an appended table", file, appendedUpdate(file, {}, {7}), false},
        {"a page turned as the document turned it", turned.bytes(), turned.bytes(), true},
        {"a page whose turn the write lost", turned.bytes(), file, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfResult<PdfDocument> from = PdfDocument::openData(c.from);
        ASSERT_TRUE(from.ok());
        const SavedFileVerifier::Census expected = SavedFileVerifier::census(from.value(), {0});
        // Every page still opens, with the annotations it had.
        const PdfResult<PdfDocument> written = PdfDocument::openData(c.written);
        ASSERT_TRUE(written.ok());
        ASSERT_EQ(written.value().unreadablePages(), QList<int>{});
        const SaveStatus status = SavedFileVerifier::verify(c.written, expected, {}, from.value());
        EXPECT_EQ(status.ok(), c.holds);
        if (!status.ok()) {
            EXPECT_EQ(status.error().reason, SaveErrorReason::VerificationFailed);
            EXPECT_TRUE(status.error().detail.contains(QStringLiteral("page 2"))) << status.error().detail.toStdString();
        }
    }
}

// Page 2's resources, which the document reads as nothing (past the part
// of a broken object stream MuPDF keeps), are carried by a write as every
// other reader reads them, and page 2 draws with them in the written file.
// That passes where the written page draws just what that reading gives;
// the same page given other fonts, or another page's words, still fails.
TEST(SavedFileVerifier, AnObjectCarriedAsOtherReadersReadItDrawsAsTheyRead)
{
    const QByteArray file = test::resourcesPastAnObjectStreamsBreak();
    const PdfResult<PdfDocument> from = PdfDocument::openData(file);
    ASSERT_TRUE(from.ok());
    const PdfObject resources = PdfObject::pageDictionary(from.value().page(1)).get(u"Resources");
    ASSERT_EQ(resources.objectNumber(), 6);
    ASSERT_TRUE(resources.isNull());
    const QByteArray read = "<< /Font << /F1 7 0 R >> >>";
    const QByteArray pageTwo = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 400] /Resources 6 0 R /Contents ";
    struct Case {
        const char* name;
        QList<std::pair<int, QByteArray>> written;
        bool holds;
    } cases[] = {
        {"the resources as other readers read them", {{6, read}}, true},
        {"the resources naming another font",
         {{6, "<< /Font << /F1 12 0 R >> >>"}, {12, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"}},
         false},
        {"the font under another name", {{6, "<< /Font << /F2 7 0 R >> >>"}}, false},
        {"page 2 given page 1's words", {{4, pageTwo + "5 0 R >>"}, {6, read}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray written = appendedUpdate(file, c.written, {});
        const SaveStatus status =
            SavedFileVerifier::verify(written, SavedFileVerifier::census(from.value(), {0}), {}, from.value());
        EXPECT_EQ(status.ok(), c.holds) << (status.ok() ? std::string() : status.error().detail.toStdString());
        if (!status.ok())
            EXPECT_EQ(status.error().detail, QStringLiteral("page 2 draws otherwise in the written file"));
    }
}

// An update appended to the document's file, which names every object it
// did not change where the file had it, is read again only on the pages it
// changed: the others draw from the same bytes. An update that lists an
// unchanged page's drawing free names it elsewhere, so every page is read,
// and the loss fails the save.
TEST(SavedFileVerifier, AnAppendedUpdateIsReadAgainWhereItChanged)
{
    const PdfResult<PdfDocument> opened = PdfDocument::openData(DrawnPages().bytes());
    ASSERT_TRUE(opened.ok());
    const PdfDocument& document = opened.value();
    PdfPage first = document.page(0);
    ASSERT_TRUE(first.addAnnotation(PdfAnnotation::create(QStringLiteral("Square"), QRectF(10, 10, 50, 50))).ok());
    PdfWriteOptions appended;
    appended.incremental = true;
    const PdfResult<QByteArray> bytes = document.writeToData(appended);
    ASSERT_TRUE(bytes.ok());
    const SavedFileVerifier::Census expected = SavedFileVerifier::census(document, {0});

    const PdfResult<PdfDocument> written = PdfDocument::openData(bytes.value());
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(pagesAnUpdateLeftAsRead(document, written.value()), (std::vector<bool>{false, true, true}));
    EXPECT_TRUE(SavedFileVerifier::verify(bytes.value(), expected, {}, document).ok());

    const int drawing = PdfObject::pageDictionary(document.page(2)).get(u"Contents").objectNumber();
    const QByteArray lost = appendedUpdate(bytes.value(), {}, {drawing});
    const PdfResult<PdfDocument> lostOpened = PdfDocument::openData(lost);
    ASSERT_TRUE(lostOpened.ok());
    EXPECT_EQ(pagesAnUpdateLeftAsRead(document, lostOpened.value()), std::nullopt);
    const SaveStatus status = SavedFileVerifier::verify(lost, expected, {}, document);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error().detail, QStringLiteral("page 3 draws otherwise in the written file"));
}

namespace {

// One page drawing `forms` Forms, each drawn with resources of its own
// that name every Form again (as some producers nest them); the Form
// `changed` draws something else.
QByteArray formsDrawingEachOther(int forms, int changed = -1)
{
    QByteArray names;
    QByteArray draws;
    for (int i = 0; i < forms; ++i) {
        names += " /F" + QByteArray::number(i) + " " + QByteArray::number(i + 5) + " 0 R";
        draws += " /F" + QByteArray::number(i) + " Do";
    }
    QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /XObject <<" + names
            + " >> >> >>",
        test::rawStream(draws),
    };
    for (int i = 0; i < forms; ++i) {
        objects.append(test::rawStream(i == changed ? "0 0 m 50 50 l S" : "0 0 m 10 10 l S" + draws,
                                       "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject <<"
                                           + names + " >> >>"));
    }
    return test::rawObjectsPdf(objects);
}

} // namespace

// Forms drawn within each other are each read once, however they nest: the
// check ends, passes what draws alike and fails a Form drawn otherwise.
TEST(SavedFileVerifier, FormsDrawnWithinEachOtherAreEachReadOnce)
{
    const PdfResult<PdfDocument> from = PdfDocument::openData(formsDrawingEachOther(24));
    ASSERT_TRUE(from.ok());
    const SavedFileVerifier::Census expected = SavedFileVerifier::census(from.value(), {0});
    EXPECT_TRUE(SavedFileVerifier::verify(formsDrawingEachOther(24), expected, {}, from.value()).ok());
    EXPECT_FALSE(SavedFileVerifier::verify(formsDrawingEachOther(24, 17), expected, {}, from.value()).ok());
}

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// While it lives, every file a document is written into has the drawing
// of its page `index` listed free in an appended table before it is read
// back: a writer's fault of the kind no page count or annotation census
// sees.
class WriterLosesADrawing {
public:
    explicit WriterLosesADrawing(int index)
    {
        WriteFaults::setRewrite([this, index](int fd) {
            QByteArray bytes;
            QByteArray chunk(1 << 16, Qt::Uninitialized);
            for (ssize_t n; (n = ::pread(fd, chunk.data(), size_t(chunk.size()), bytes.size())) > 0;)
                bytes.append(chunk.constData(), n);
            const PdfResult<PdfDocument> written = PdfDocument::openData(bytes);
            if (!written.ok())
                return;
            const int contents =
                PdfObject::pageDictionary(written.value().page(index)).get(u"Contents").objectNumber();
            if (contents <= 0)
                return;
            const QByteArray doctored = appendedUpdate(bytes, {}, {contents});
            const QByteArray tail = doctored.mid(bytes.size());
            doctoredFiles += ::pwrite(fd, tail.constData(), size_t(tail.size()), bytes.size()) == tail.size();
        });
    }
    ~WriterLosesADrawing() { WriteFaults::setRewrite({}); }
    WriterLosesADrawing(const WriterLosesADrawing&) = delete;
    WriterLosesADrawing& operator=(const WriterLosesADrawing&) = delete;

    int doctoredFiles = 0;
};

} // namespace

// The editor's save, its writer made to lose the drawing of a page the
// user did not touch: the save fails as VerificationFailed, names the page,
// and the user's file stays as it was. The same save without the fault
// keeps the stroke.
TEST(SavedFileVerifier, ASaveThatWouldLoseAPageDrawingIsNotKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("three pages.pdf"));
    {
        QFile file(path);
        const QByteArray bytes = DrawnPages().bytes();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    }
    const QByteArray original = readAll(path);
    auto ink = test::modelOn<InkAnnotation>(0, QRectF(100, 100, 50, 50));
    ink.strokes = {{QPointF(100, 100), QPointF(150, 150)}};

    PdfResult<PdfDocument> opened = PdfDocument::openFile(path);
    ASSERT_TRUE(opened.ok());
    {
        WriterLosesADrawing fault(2);
        const SaveStatus saved = NativePDFAnnotationConverter::save({ink}, opened.value(), path);
        ASSERT_EQ(fault.doctoredFiles, 1);
        ASSERT_FALSE(saved.ok());
        EXPECT_EQ(saved.error().reason, SaveErrorReason::VerificationFailed);
        EXPECT_TRUE(saved.error().detail.contains(QStringLiteral("page 3"))) << saved.error().detail.toStdString();
    }
    EXPECT_EQ(readAll(path), original);

    ASSERT_TRUE(NativePDFAnnotationConverter::save({ink}, opened.value(), path).ok());
    const PdfResult<PdfDocument> saved = PdfDocument::openFile(path);
    ASSERT_TRUE(saved.ok());
    EXPECT_EQ(saved.value().page(0).annotations().size(), 1);
}
