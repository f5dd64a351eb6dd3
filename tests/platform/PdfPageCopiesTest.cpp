// Pages copied in many at a time, by one rule whichever way they are copied,
// and page labels taken over from the document the pages came from.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>
#include <utility>
#include <vector>

#include "platform/pdf/PdfAnnotation.h"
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

namespace {

// Page 1 carries what a page may carry besides its drawing (actions, tab
// order, transition, display time, structure, private data) and inherits
// its box and turn; a square on it has a popup, and a link leads to page 2.
QByteArray carryingPagePdf()
{
    return rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 300 400] /Rotate 90"
        " /Resources << /Font << /F1 9 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /Contents 8 0 R /Annots [5 0 R 6 0 R 7 0 R]"
        " /AA << /O << /S /URI /URI (https://example.com/opened) >> >> /Tabs /S"
        " /Trans << /S /Dissolve /D 2 >> /Dur 5 /StructParents 3 /UserUnit 1"
        " /PieceInfo << /Davu << /LastModified (D:20240101) /Private (kept) >> >> >>",
        "<< /Type /Page /Parent 2 0 R /Contents 8 0 R >>",
        "<< /Type /Annot /Subtype /Square /Rect [20 20 80 80] /C [1 0 0] /Contents (boxed) /NM (sq-1) /P 3 0 R"
        " /Popup 6 0 R >>",
        "<< /Type /Annot /Subtype /Popup /Rect [100 20 200 80] /Parent 5 0 R /P 3 0 R >>",
        "<< /Type /Annot /Subtype /Link /Rect [20 100 80 120] /Dest [4 0 R /XYZ 0 400 0] >>",
        rawStream("BT /F1 20 Tf 20 200 Td (Carried) Tj ET"),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>",
    });
}

// A page dictionary's entries, each as its value reads (a dictionary by its
// keys, a stream and an array by their kind), the tree link aside.
QStringList entries(const PdfPage& page)
{
    const PdfObject dictionary = PdfObject::pageDictionary(page);
    QStringList out;
    for (const QString& key : dictionary.keys()) {
        if (key == QLatin1String("Parent"))
            continue;
        const PdfObject value = dictionary.get(key);
        const QString text = value.isStream()       ? QStringLiteral("stream")
                             : value.isDictionary() ? value.keys().join(u',')
                             : value.isArray()      ? QStringLiteral("array of %1").arg(value.size())
                                                    : value.toVariant().toString();
        out << key + QLatin1Char('=') + text;
    }
    out.sort();
    return out;
}

} // namespace

// withPages, assemble, insertPageCopy, insertPageCopies and arrange copy a
// page by one rule: every entry it carries, inherited ones made its own, a
// page that comes again included.
TEST(PdfPageCopies, EveryWayOfCopyingKeepsWhatThePageCarries)
{
    const PdfDocument source = openPdf(carryingPagePdf());
    // What the page inherits becomes its own.
    QStringList expected = entries(source.page(0)) << QStringLiteral("MediaBox=array of 4")
                                                   << QStringLiteral("Resources=Font") << QStringLiteral("Rotate=90");
    expected.sort();
    ASSERT_EQ(expected.size(), 13);
    struct Case {
        const char* name;
        std::function<PdfResult<PdfDocument>()> copy;
        int page; // where the copy stands
    };
    const auto intoNew = [](const std::function<PdfStatus(PdfDocument&)>& insert) {
        PdfDocument made = PdfDocument::create();
        if (PdfStatus inserted = insert(made); !inserted)
            return PdfResult<PdfDocument>::failure(inserted.error());
        return PdfResult<PdfDocument>(made);
    };
    const auto arranged = [&source](const QList<PdfArrangedPage>& order) -> PdfResult<PdfDocument> {
        auto made = PdfDocument::arrange({source}, order);
        if (!made.ok())
            return PdfResult<PdfDocument>::failure(made.error());
        return made.value().document;
    };
    const std::vector<Case> cases{
        {"withPages", [&] { return source.withPages({1, 0}); }, 1},
        {"assemble", [&] { return PdfDocument::assemble({source}, {{0, 0}}); }, 0},
        {"insertPageCopy",
         [&] {
             return intoNew([&](PdfDocument& d) {
                 auto copied = d.insertPageCopy(source.page(0), 0);
                 return copied.ok() ? PdfStatus() : PdfStatus::failure(copied.error());
             });
         },
         0},
        {"insertPageCopies",
         [&] { return intoNew([&](PdfDocument& d) { return d.insertPageCopies({source.page(1), source.page(0)}, {0, 1}); }); },
         1},
        {"insertPageCopies, the page listed again",
         [&] { return intoNew([&](PdfDocument& d) { return d.insertPageCopies({source.page(0), source.page(0)}, {0, 1}); }); },
         1},
        {"arrange", [&] { return arranged({{0, 1, false, {}}, {0, 0, false, {}}}); }, 1},
        {"arrange, the page again", [&] { return arranged({{0, 0, false, {}}, {0, 0, true, {}}}); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfResult<PdfDocument> made = c.copy();
        ASSERT_TRUE(made.ok()) << made.error().message.toStdString();
        const PdfDocument written = reopenPdf(made.value());
        EXPECT_EQ(entries(written.page(c.page)).join(u' ').toStdString(), expected.join(u' ').toStdString());
        EXPECT_EQ(written.page(c.page).plainText().trimmed(), QStringLiteral("Carried"));
    }
}

// A page that comes again is a page object of its own with annotations of
// its own (a change to one never shows on the other), drawing with the same
// contents, fonts and pictures; what leads to the page leads to the pick
// that carries it.
TEST(PdfPageCopies, APageThatComesAgainSharesWhatItDrawsAndNothingElse)
{
    const PdfDocument source = openPdf(carryingPagePdf());
    const PdfDocument pictures = openPdf(sharingPagesPdf("A"));
    auto made = PdfDocument::arrange(
        {source, pictures},
        {{0, 1, true, {}}, {0, 0, false, {}}, {1, 0, false, {}}, {0, 1, false, {}}, {1, 0, true, {}}});
    ASSERT_TRUE(made.ok()) << made.error().message.toStdString();
    const PdfDocument document = reopenPdf(made.value().document);
    ASSERT_EQ(document.pageCount(), 5);
    const auto dictionary = [&document](int page) { return PdfObject::pageDictionary(document.page(page)); };
    for (const auto& [first, again] : {std::pair{3, 0}, std::pair{2, 4}}) {
        SCOPED_TRACE(again);
        EXPECT_FALSE(dictionary(first).sameObject(dictionary(again)));
        EXPECT_TRUE(dictionary(first).get(u"Contents").sameObject(dictionary(again).get(u"Contents")));
    }
    EXPECT_TRUE(dictionary(2)
                    .get(u"Resources")
                    .get(u"XObject")
                    .get(u"Im")
                    .sameObject(dictionary(4).get(u"Resources").get(u"XObject").get(u"Im")));
    // The link on page 1 leads to the page that carries page 2.
    const QList<PdfAnnotation> carried = document.page(1).annotations();
    ASSERT_EQ(carried.size(), 3);
    ASSERT_TRUE(carried[2].destination().has_value());
    EXPECT_EQ(carried[2].destination()->pageIndex, 3);

    // Listed twice: the copies' annotations are their own, each popup
    // naming its own square.
    PdfDocument twice = PdfDocument::create();
    ASSERT_TRUE(twice.insertPageCopies({source.page(0), source.page(0)}, {0, 1}).ok());
    QList<PdfAnnotation> one = twice.page(0).annotations();
    const QList<PdfAnnotation> other = twice.page(1).annotations();
    ASSERT_EQ(one.size(), 3);
    ASSERT_EQ(other.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(one[i], other[i]);
    EXPECT_EQ(one[0].popup(), one[1]);
    EXPECT_EQ(other[0].popup(), other[1]);
    EXPECT_EQ(other[1].parent(), other[0]);
    EXPECT_EQ(other[0].page(), twice.page(1));
    one[0].setContents(QStringLiteral("changed on the first"));
    EXPECT_EQ(other[0].contents(), QStringLiteral("boxed"));
}

// Annotations taken off a page (as the editor takes those it turns into
// models) come with the page's copies: on no page, leading to their copy of
// the page, their popups with them; each copy of the page gets its own.
TEST(PdfPageCopies, AnnotationsOffThePageComeWithEachCopyOfIt)
{
    PdfDocument source = openPdf(carryingPagePdf());
    PdfPage page = source.page(0);
    const PdfAnnotation square = page.annotations().value(0);
    ASSERT_EQ(square.type(), QStringLiteral("Square"));
    ASSERT_TRUE(page.removeAnnotation(square).ok()); // its popup goes with it
    ASSERT_EQ(page.annotations().size(), 1);
    const QByteArray before = source.writeToData().valueOr({});
    const PdfDocument other = openPdf(sharingPagesPdf("A"));

    auto made = PdfDocument::arrange({source, other},
                                     {{0, 0, false, {square}}, {0, 0, true, {square}}, {1, 0, false, {square}}});
    ASSERT_TRUE(made.ok()) << made.error().message.toStdString();
    EXPECT_EQ(source.writeToData().valueOr({}), before);
    const PdfArrangement& arrangement = made.value();
    ASSERT_EQ(arrangement.offPage.size(), 3);
    // Not a page of the annotation's own document: not copied.
    EXPECT_EQ(arrangement.offPage[2].size(), 1);
    EXPECT_TRUE(arrangement.offPage[2].value(0).isNull());
    PdfDocument document = arrangement.document;
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        ASSERT_EQ(arrangement.offPage[p].size(), 1);
        PdfAnnotation copy = arrangement.offPage[p][0];
        ASSERT_FALSE(copy.isNull());
        EXPECT_TRUE(copy.page().isNull());
        EXPECT_EQ(copy.contents(), QStringLiteral("boxed"));
        EXPECT_EQ(copy.value(QStringLiteral("/NM")), QStringLiteral("sq-1"));
        EXPECT_TRUE(
            PdfObject::annotationDictionary(copy).get(u"P").sameObject(PdfObject::pageDictionary(document.page(p))));
        EXPECT_EQ(copy.popup().parent(), copy);
        EXPECT_EQ(document.page(p).annotations().size(), 1); // the link alone
        // Put on its page, it is the page's.
        PdfPage onto = document.page(p);
        ASSERT_TRUE(onto.addAnnotation(copy).ok());
    }
    EXPECT_NE(arrangement.offPage[0][0], arrangement.offPage[1][0]);
    EXPECT_NE(arrangement.offPage[0][0].popup(), arrangement.offPage[1][0].popup());
    const PdfDocument written = reopenPdf(document);
    EXPECT_EQ(written.page(0).annotations().size(), 3);
    EXPECT_EQ(written.page(1).annotations().size(), 3);
}
