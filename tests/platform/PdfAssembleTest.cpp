#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfLink.h"
#include "platform/pdf/PdfObject.h"
#include "platform/pdf/PdfPage.h"
#include "PdfTestTools.h"
#include "doctools/CarriedSummary.h"
#include "support/DestinationsPdf.h"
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


// What qpdf reads in a file: its form fields and named destinations.
struct QpdfView {
    QJsonObject objects;
    QStringList pages; // "3 0 R", in page order

    static QpdfView of(const QString& path)
    {
        QpdfView view;
        const ToolRun run = runTool(findTool(QStringLiteral("qpdf")), {QStringLiteral("--json"), path},
                                    ToolRunOptions{ToolChannels::Separate});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        view.json = QJsonDocument::fromJson(run.out).object();
        view.objects = view.json.value("qpdf").toArray().at(1).toObject();
        for (const QJsonValue& page : view.json.value("pages").toArray())
            view.pages.append(page.toObject().value("object").toString());
        return view;
    }

    QJsonValue resolve(const QJsonValue& value) const
    {
        static const QRegularExpression ref(QStringLiteral("^\\d+ \\d+ R$"));
        if (value.isString() && ref.match(value.toString()).hasMatch())
            return objects.value("obj:" + value.toString()).toObject().value("value");
        return value;
    }
    QJsonValue at(const QJsonValue& dict, const char* key) const { return resolve(resolve(dict).toObject().value(key)); }

    // "fullname=value@page" of every field, sorted.
    QStringList fields() const
    {
        QStringList out;
        for (const QJsonValue& f : json.value("acroform").toObject().value("fields").toArray()) {
            const QJsonObject field = f.toObject();
            out << QStringLiteral("%1=%2@%3")
                       .arg(field.value("fullname").toString(), field.value("value").toString())
                       .arg(field.value("pageposfrom1").toInt());
        }
        out.sort();
        return out;
    }

    // "name->page index" of every named destination (-1: no page), both
    // forms, sorted; a name tree node whose limits are wrong shows as "bad limits".
    QStringList destinations() const
    {
        QStringList out;
        const QJsonValue root = at(objects.value("trailer").toObject().value("value"), "/Root");
        const QJsonObject dests = at(root, "/Dests").toObject();
        for (auto it = dests.begin(); it != dests.end(); ++it)
            out << it.key().mid(1) + "->" + QString::number(pageOf(it.value()));
        walk(at(at(root, "/Names"), "/Dests"), true, out);
        out.sort();
        return out;
    }

private:
    QJsonObject json;

    int pageOf(const QJsonValue& dest) const
    {
        QJsonValue resolved = resolve(dest);
        if (resolved.isObject())
            resolved = at(resolved, "/D");
        const QJsonValue page = resolved.toArray().at(0);
        return page.isString() && resolve(page).isObject() ? int(pages.indexOf(page.toString())) : -1;
    }

    void walk(const QJsonValue& node, bool isRoot, QStringList& out) const
    {
        const QJsonArray names = at(node, "/Names").toArray();
        const QJsonArray kids = at(node, "/Kids").toArray();
        QStringList keys;
        for (qsizetype i = 0; i + 1 < names.size(); i += 2) {
            keys << names.at(i).toString().mid(2); // "u:name"
            out << keys.last() + "->" + QString::number(pageOf(names.at(i + 1)));
        }
        for (const QJsonValue& kid : kids) {
            walk(kid, false, out);
            const QJsonArray limits = at(kid, "/Limits").toArray();
            keys << limits.at(0).toString().mid(2) << limits.at(1).toString().mid(2);
        }
        const QJsonArray limits = at(node, "/Limits").toArray();
        if (!isRoot && (keys.isEmpty() || limits.at(0).toString().mid(2) != keys.first()
                        || limits.at(1).toString().mid(2) != keys.last()))
            out << QStringLiteral("bad limits");
    }
};

// One page holding one text field: "name", or "child" under "parent".
QByteArray formPdf(const QByteArray& value, bool nested)
{
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [4 0 R] /NeedAppearances true >> >>",
                              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"};
    const QByteArray widget = "/Type /Annot /Subtype /Widget /FT /Tx /V (" + value + ") /Rect [10 10 150 40] /P 3 0 R";
    if (nested) {
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [5 0 R] >>"
                << "<< /T (parent) /Kids [5 0 R] >>" << "<< " + widget + " /T (child) /Parent 4 0 R >>";
    } else {
        objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [4 0 R] >>"
                << "<< " + widget + " /T (name) >>";
    }
    return rawObjectsPdf(objects);
}

// Four pages; named destinations to each, in the catalog's /Dests and in a
// name tree of two leaves (the second only to page 4).
QByteArray namedDestinationsPdf()
{
    return rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R /Dests 7 0 R /Names << /Dests 8 0 R >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>",
        "<< /d1 [3 0 R /Fit] /d2 [4 0 R /XYZ 0 100 0] /d3 << /D [5 0 R /Fit] >> >>",
        "<< /Kids [9 0 R 10 0 R] >>",
        "<< /Limits [(n1) (n3)] /Names [(n1) [3 0 R /Fit] (n2) 11 0 R (n3) << /D [5 0 R /FitH 50] >>] >>",
        "<< /Limits [(n4) (n4)] /Names [(n4) [6 0 R /Fit]] >>",
        "[4 0 R /Fit]",
    });
}

// Two pages that lead to each other through named destinations, kept in
// the catalog's /Dests (names) or in the /Names /Dests tree (strings): a
// link by /Dest and one by a GoTo action on page 1, one back on page 2, and
// an outline item to page 2.
QByteArray namedLinksPdf(bool dictionary)
{
    const QByteArray one = dictionary ? "/d1" : "(n1)";
    const QByteArray two = dictionary ? "/d2" : "(n2)";
    const QByteArray dests = dictionary ? "/Dests << /d1 [3 0 R /Fit] /d2 [4 0 R /Fit] >>"
                                        : "/Names << /Dests << /Names [(n1) [3 0 R /Fit] (n2) [4 0 R /Fit]] >> >>";
    return rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 9 0 R " + dests + " >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [5 0 R 6 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Annots [7 0 R] >>",
        "<< /Type /Annot /Subtype /Link /Rect [10 10 50 50] /Dest " + two + " >>",
        "<< /Type /Annot /Subtype /Link /Rect [60 10 100 50] /A << /S /GoTo /D " + two + " >> >>",
        "<< /Type /Annot /Subtype /Link /Rect [10 10 50 50] /A << /S /GoTo /D " + one + " >> >>",
        "<< /Title (To two) /Parent 9 0 R /Dest " + two + " >>",
        "<< /Type /Outlines /First 8 0 R /Last 8 0 R /Count 1 >>",
    });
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

// Pages of documents opened from files: the copy reads their streams from
// those files when it is written, so the output holds the same pictures and
// text whichever file they came from, also after another file was renamed
// over a source's name; bytes written into a source in place are refused
// rather than mixed into the output.
TEST(PdfAssemble, CopiesReadTheirStreamsFromTheSourceFiles)
{
    QTemporaryDir dir;
    QStringList paths;
    for (const char* tag : {"A", "B"}) {
        paths << dir.filePath(QString::fromLatin1(tag) + QStringLiteral(".pdf"));
        ASSERT_TRUE(writeFile(paths.last(), sharedResourcesPdf(tag)));
    }
    const auto openFile = [](const QString& path) {
        auto opened = PdfDocument::openFile(path);
        EXPECT_TRUE(opened.ok());
        return opened.ok() ? opened.value() : PdfDocument();
    };
    const PdfDocument a = openFile(paths[0]);
    const PdfDocument b = openFile(paths[1]);
    const QList<PdfPagePick> order{{1, 2}, {0, 0}, {1, 0}, {0, 2}};
    auto mixed = PdfDocument::assemble({a, b}, order);
    ASSERT_TRUE(mixed.ok());

    const QString other = dir.filePath(QStringLiteral("other.pdf"));
    ASSERT_TRUE(writeFile(other, sharedResourcesPdf("C")));
    ASSERT_TRUE(QFile::remove(paths[1]) && QFile::rename(other, paths[1]));
    PdfWriteOptions plain;
    plain.encryption = PdfEncryption::None;
    PdfResult<QByteArray> written = mixed.value().writeToData(plain);
    ASSERT_TRUE(written.ok()) << written.error().message.toStdString();
    const PdfDocument back = openPdf(written.value());
    EXPECT_EQ(texts(back), (QStringList{"B3", "A1", "B1", "A3"}));
    for (int i = 0; i < back.pageCount(); ++i) {
        const PdfResult<PdfStreamData> picture =
            PdfObject::pageResources(back.page(i)).get(u"XObject").get(u"Im").streamData();
        ASSERT_TRUE(picture.ok()) << i;
        EXPECT_EQ(picture.value().data, QByteArray(64 * 64 * 3, '\x7f')) << i;
    }

    {
        QFile file(paths[0]);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(file.size() / 2));
        file.write("overwritten by another program");
    }
    PdfResult<QByteArray> refused = mixed.value().writeToData(plain);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().code, PdfErrorCode::SourceChanged);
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
            EXPECT_EQ(refused.error().code, PdfErrorCode::PagesUnreadable);
            EXPECT_EQ(refused.error().pages, c.unreadable);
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

TEST(PdfAssemble, FieldsOfDifferentSourcesStayApartAsQpdfKeepsThem)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir dir;
    const QMap<QString, QByteArray> inputs{{"flatA", formPdf("A", false)},
                                           {"flatB", formPdf("B", false)},
                                           {"nestedA", formPdf("A", true)},
                                           {"nestedB", formPdf("B", true)}};
    QMap<QString, PdfDocument> opened;
    for (auto it = inputs.begin(); it != inputs.end(); ++it) {
        ASSERT_TRUE(writeFile(dir.filePath(it.key() + ".pdf"), it.value()));
        opened.insert(it.key(), open(it.value()));
    }
    struct Case {
        const char* name;
        QStringList inputs; // an input named twice is the same open document twice
        QStringList fields;
    };
    const Case cases[] = {
        {"one name in two inputs", {"flatA", "flatB"}, {"name+1=u:B@2", "name=u:A@1"}},
        {"one input merged with itself", {"flatA", "flatA"}, {"name+1=u:A@2", "name=u:A@1"}},
        {"each later input takes the next free name", {"flatA", "flatB", "flatA"},
         {"name+1=u:B@2", "name+2=u:A@3", "name=u:A@1"}},
        {"the top of a hierarchy is renamed", {"nestedA", "nestedB"}, {"parent+1.child=u:B@2", "parent.child=u:A@1"}},
        {"no clash keeps every name", {"flatA", "nestedB"}, {"name=u:A@1", "parent.child=u:B@2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<PdfDocument> documents;
        QList<PdfPagePick> order;
        QStringList qpdfArgs{QStringLiteral("--empty"), QStringLiteral("--pages")};
        for (const QString& input : c.inputs) {
            order << PdfPagePick{int(documents.size()), 0};
            documents << opened.value(input);
            qpdfArgs << dir.filePath(input + ".pdf");
        }
        auto merged = PdfDocument::assemble(documents, order);
        ASSERT_TRUE(merged.ok());
        const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
        PdfWriteOptions plain;
        plain.encryption = PdfEncryption::None;
        ASSERT_TRUE(merged.value().writeToFile(ours, plain).ok());
        const QString judged = dir.filePath(QStringLiteral("qpdf.pdf"));
        qpdfArgs << QStringLiteral("--") << judged;
        ASSERT_EQ(runTool(findTool(QStringLiteral("qpdf")), qpdfArgs).exitCode, 0);

        EXPECT_EQ(QpdfView::of(judged).fields(), c.fields);
        EXPECT_EQ(QpdfView::of(ours).fields(), c.fields);
        EXPECT_EQ(runTool(findTool(QStringLiteral("qpdf")), {QStringLiteral("--check"), ours}).exitCode, 0);
    }
}

TEST(PdfAssemble, NamedDestinationsToPagesLeftOutGoAndTheRestFollowTheirPages)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.pdf"));
    ASSERT_TRUE(writeFile(input, namedDestinationsPdf()));
    const PdfDocument document = open(namedDestinationsPdf());
    struct Case {
        const char* name;
        QList<int> pages;
        QStringList kept;
    };
    const Case cases[] = {
        {"pages 3 and 1, reversed", {2, 0}, {"d1->1", "d3->0", "n1->1", "n3->0"}},
        {"the last page alone: one leaf empties", {3}, {"n4->0"}},
        {"every page", {0, 1, 2, 3}, {"d1->0", "d2->1", "d3->2", "n1->0", "n2->1", "n3->2", "n4->3"}},
        {"page 2 alone: the dictionary keeps one", {1}, {"d2->0", "n2->0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto copy = document.withPages(c.pages);
        ASSERT_TRUE(copy.ok());
        const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
        PdfWriteOptions plain;
        plain.encryption = PdfEncryption::None;
        ASSERT_TRUE(copy.value().writeToFile(ours, plain).ok());
        EXPECT_EQ(QpdfView::of(ours).destinations(), c.kept);

        // qpdf keeps the same destinations, pointed at the same pages; it
        // leaves those to pages it left out leading nowhere.
        QStringList range;
        for (int page : c.pages)
            range << QString::number(page + 1);
        const QString judged = dir.filePath(QStringLiteral("qpdf.pdf"));
        ASSERT_EQ(runTool(findTool(QStringLiteral("qpdf")), {input, QStringLiteral("--pages"), QStringLiteral("."),
                                                            range.join(','), QStringLiteral("--"), judged})
                      .exitCode,
                  0);
        QStringList leadingSomewhere = QpdfView::of(judged).destinations();
        leadingSomewhere.removeIf([](const QString& d) { return d.endsWith(QLatin1String("->-1")); });
        EXPECT_EQ(leadingSomewhere, c.kept);
        EXPECT_EQ(runTool(findTool(QStringLiteral("qpdf")), {QStringLiteral("--check"), ours}).exitCode, 0);
    }
}

TEST(PdfAssemble, MergedNamedDestinationsKeepLeadingToTheirOwnFilesPages)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir dir;
    struct Case {
        const char* name;
        bool dictionary;
        QStringList destinations;
    };
    const Case cases[] = {
        {"names in the catalog's dictionary", true, {"d1+1->2", "d1->0", "d2+1->3", "d2->1"}},
        {"strings in the name tree", false, {"n1+1->2", "n1->0", "n2+1->3", "n2->1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One file merged with itself: every name clashes, so the second
        // copy's names are renamed and its links and outline item follow.
        const PdfDocument document = open(namedLinksPdf(c.dictionary));
        auto merged = PdfDocument::assemble({document, document}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}});
        ASSERT_TRUE(merged.ok());
        const QString ours = dir.filePath(QStringLiteral("ours.pdf"));
        PdfWriteOptions plain;
        plain.encryption = PdfEncryption::None;
        ASSERT_TRUE(merged.value().writeToFile(ours, plain).ok());
        EXPECT_EQ(QpdfView::of(ours).destinations(), c.destinations);
        EXPECT_EQ(runTool(findTool(QStringLiteral("qpdf")), {QStringLiteral("--check"), ours}).exitCode, 0);

        auto reopened = PdfDocument::openFile(ours);
        ASSERT_TRUE(reopened.ok());
        const PdfDocument out = reopened.value();
        const QList<QList<int>> expected{{1, 1}, {0}, {3, 3}, {2}};
        for (int page = 0; page < 4; ++page) {
            QList<int> targets;
            for (const PdfLink& link : out.page(page).links())
                targets << link.targetPage;
            EXPECT_EQ(targets, expected[page]) << "page " << page + 1;
        }
        const auto outline = out.outline();
        ASSERT_TRUE(outline.has_value());
        QList<int> outlineTargets;
        for (const PdfOutlineItem& item : *outline)
            outlineTargets << (item.destination ? item.destination->pageIndex : -1);
        EXPECT_EQ(outlineTargets, (QList<int>{1, 3}));
    }
}

namespace {

// One page "Files" whose document attaches one file under each key of
// `keys` (as stored: UTF-16 text begins FE FF), holding `tag` and the key's
// place, and opens as `openAction` says.
QByteArray attachingPdf(const QList<QByteArray>& keys, const QByteArray& tag, const QByteArray& openAction = {})
{
    QByteArray names;
    QList<QByteArray> files;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QByteArray spec = QByteArray::number(6 + 2 * i);
        names += "<" + keys[i].toHex() + "> " + spec + " 0 R ";
        files.append("<< /Type /Filespec /F (f) /EF << /F " + QByteArray::number(7 + 2 * i) + " 0 R >> >>");
        files.append(rawStream(tag + QByteArray::number(i), "/Type /EmbeddedFile"));
    }
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [" + names + "] >> >> "
                                  + openAction + " >>",
                              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R"
                              " /Resources << /Font << /F1 5 0 R >> >> >>",
                              rawStream("BT /F1 20 Tf 20 100 Td (Files) Tj ET"),
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    return rawObjectsPdf(objects + files);
}

// "name=content" for each attached file of `document`, in the tree's order.
QStringList attachedFiles(const PdfDocument& document)
{
    QStringList out;
    for (const PdfNamedFile& file : document.embeddedFiles()) {
        const auto data = file.fileSpec.get(u"EF").get(u"F").streamData();
        out << file.name + QLatin1Char('=') + QString::fromLatin1(data.ok() ? data.value().data : QByteArray());
    }
    return out;
}

QByteArray utf16(const QString& text)
{
    QByteArray bytes("\xFE\xFF");
    for (QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xFF));
    }
    return bytes;
}

} // namespace

// Every source's attached files are merged, each under a name of its own: a
// name an earlier file took gets "+n" before its extension (the smallest n
// that no file of any source holds), or at its end when it has none; text
// stored as UTF-16 stays UTF-16. The tree is in the order of its keys.
TEST(PdfAssemble, AttachedFilesOfEverySourceStayUnderNamesOfTheirOwn)
{
    struct Case {
        const char* name;
        QList<QList<QByteArray>> keys; // of each source
        QStringList expected;
    };
    const QString accented = QStringLiteral("R\u00e9sum\u00e9.txt");
    const Case cases[] = {
        {"one name thrice, one taken by a later source",
         {{"data.txt"}, {"data.txt"}, {"data.txt", "data+1.txt"}},
         {"data+1.txt=c1", "data+2.txt=b0", "data+3.txt=c0", "data.txt=a0"}},
        {"no extension, and a leading full stop", {{"README", ".profile"}, {"README", ".profile"}},
         {".profile=a1", ".profile+1=b1", "README=a0", "README+1=b0"}},
        {"UTF-16", {{utf16(accented)}, {utf16(accented)}},
         {QStringLiteral("R\u00e9sum\u00e9+1.txt=b0"), accented + QStringLiteral("=a0")}},
        {"only the second source attaches", {{}, {"data.txt"}}, {"data.txt=b0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<PdfDocument> sources;
        QList<PdfPagePick> picks;
        for (qsizetype s = 0; s < c.keys.size(); ++s) {
            sources << open(attachingPdf(c.keys[s], QByteArray(1, char('a' + s))));
            picks << PdfPagePick{int(s), 0};
        }
        auto merged = PdfDocument::assemble(sources, picks);
        ASSERT_TRUE(merged.ok());
        const PdfDocument out = open(merged.value().writeToData().value());
        EXPECT_EQ(attachedFiles(out), c.expected);
    }
}

// A merged document opens where its first source opens, when that page is
// among the pages kept; an open action that leads elsewhere, or runs
// anything but a jump within the document, does not come along.
TEST(PdfAssemble, MergedDocumentOpensWhereItsFirstSourceOpensWhileThatPageIsKept)
{
    const QByteArray explicitPage = "/OpenAction [3 0 R /Fit]";
    struct Case {
        const char* name;
        QByteArray first;
        QList<int> picked; // pages of the first source; the second's one page follows
        int opensAt;       // page index of the result; -1 for no open action
    };
    const Case cases[] = {
        {"named destination, page kept", destinationsPdf(), {0, 1, 2}, 2},
        {"named destination, page left out", destinationsPdf(), {0, 1, 3}, -1},
        {"explicit page", attachingPdf({}, "a", explicitPage), {0}, 0},
        {"a script", attachingPdf({}, "a", "/OpenAction << /S /JavaScript /JS (app.alert(1)) >>"), {0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<PdfPagePick> picks;
        for (int page : c.picked)
            picks << PdfPagePick{0, page};
        // The second source opens elsewhere: only the first's way counts.
        picks << PdfPagePick{1, 0};
        auto merged = PdfDocument::assemble({open(c.first), open(attachingPdf({}, "b", explicitPage))}, picks);
        ASSERT_TRUE(merged.ok());
        const PdfDocument out = open(merged.value().writeToData().value());
        EXPECT_EQ(openActionPage(out), c.opensAt < 0 ? -1 : c.opensAt + 1);
    }
}
