// What the page manager's result and its exports keep of the document they
// are made from: its parts (form, outline, links, labels, attachments, XMP,
// title, language, viewer preferences), what its pages share copied once as
// qpdf copies it, and the exact protection of a protected document.
#include "interchange/NativePDFAnnotationConverter.h"
#include "pages/PageExport.h"
#include "pages/PageManagerModel.h"
#include "pages/PageManagerViewController.h"
#include "platform/pdf/PdfPage.h"
#include "PagesTestSupport.h"

#include "doctools/CarriedSummary.h"
#include "support/ExternalToolsFinder.h"
#include "support/DestinationsPdf.h"
#include "support/ProtectedCopies.h"
#include "support/RawObjectsPdf.h"
#include "support/RichPdf.h"
#include "support/SharedObjectCount.h"
#include "support/EventWait.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace davu;
using namespace davu::test;

namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    return path;
}

void selectPages(PageManagerModel& model, const QList<int>& originalNumbers)
{
    for (const PageItem& item : model.items())
        if (item.originalNumber && originalNumbers.contains(*item.originalNumber))
            model.toggleSelection(item.id);
}

// The selected items in list order, or all of them, as the export takes them.
QList<PageItem> itemsToExport(const PageManagerModel& model)
{
    QList<PageItem> items;
    for (int i : model.selectedIndices())
        items.append(model.items()[i]);
    return items.isEmpty() ? model.items() : items;
}

// Writes what the model makes to `path`: its result, or its export.
bool writeOutput(const PageManagerModel& model, bool exported, const QString& path)
{
    if (exported) {
        auto file = PageExport::writeExportPDF(model.source(), itemsToExport(model), nullptr, {}, std::nullopt);
        return file && QFile::copy(file->fileName(), path);
    }
    auto result = model.buildResult();
    return result.ok() && result.value().document.writeToFile(path).ok();
}

using Edit = std::function<void(PageManagerModel&)>;

// The page manager opened on `input`, edited, and its result or export
// written to `path`.
bool writeEdited(const QString& input, const Edit& edit, bool exported, const QString& path)
{
    auto source = PdfDocument::openFile(input);
    if (!source.ok())
        return false;
    PageManagerModel model(source.value(), {});
    edit(model);
    return writeOutput(model, exported, path);
}

TEST(PageManagerCarryTest, TheResultAndItsExportsKeepWhatTheDocumentCarries)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir dir;
    const QString input = writeFile(dir, QStringLiteral("rich.pdf"), richPdf());
    PdfFixtureBuilder otherBuilder;
    otherBuilder.addPage({.size = {300, 300}, .lines = {QStringLiteral("Other A")}});
    const QString other = dir.filePath(QStringLiteral("other.pdf"));
    ASSERT_TRUE(otherBuilder.writeTo(other));
    const CarriedSummary rich = carriedSummary(input);
    ASSERT_EQ(rich.pages.size(), 4);
    ASSERT_EQ(rich.attachments, QStringList{QStringLiteral("data.txt")});

    struct Case {
        const char* name;
        Edit edit;
        bool exported;
        QList<int> pages;              // the input pages the output shows in order; -1: one of `added`
        QList<CarriedPage> added = {}; // the pages made in the manager, in order
        QList<int> rotations = {};     // of every page; none: all upright
    };
    const std::vector<Case> cases{
        {"page 2 deleted",
         [](PageManagerModel& m) {
             selectPages(m, {2});
             m.removeSelected();
         },
         false, {0, 2, 3}},
        {"page 4 moved first", [](PageManagerModel& m) { m.moveItems({3}, 0); }, false, {3, 0, 1, 2}},
        {"page 1 turned",
         [](PageManagerModel& m) {
             selectPages(m, {1});
             m.rotateSelected();
         },
         false, {0, 1, 2, 3}, {}, {90, 0, 0, 0}},
        // A copy is labelled as its page and keeps its widget and its links,
        // which lead where the original's lead (as qpdf's copy of a page
        // does); pages from elsewhere go on from the label before them, and
        // the labels after them stay with their pages.
        {"page 1 duplicated, a blank page and another file's page added",
         [&other](PageManagerModel& m) {
             selectPages(m, {1});
             m.duplicateSelected();
             selectPages(m, {2});
             ASSERT_TRUE(m.addBlankPage().ok());
             ASSERT_EQ(m.addPdfPages({other}), 1);
         },
         false, {0, -1, 1, -1, 2, 3, -1},
         {{QStringLiteral("Page 1"), QStringLiteral("/r 1"), {}, {QStringLiteral("name=u:Ada")},
           {QStringLiteral("https://example.com/"), QStringLiteral("page 6")}},
          {QString(), QStringLiteral("/r 3")},
          {QStringLiteral("Other A"), QStringLiteral("/D A- 3")}}},
        // What leads to the page stays with the original.
        {"page 4's copy moved first",
         [](PageManagerModel& m) {
             selectPages(m, {4});
             m.duplicateSelected();
             m.moveItems({4}, 0);
         },
         false, {-1, 0, 1, 2, 3}, {{QStringLiteral("Page 4"), QStringLiteral("/D A- 2")}}},
        {"pages 4 and 1 exported", [](PageManagerModel& m) { selectPages(m, {4, 1}); }, true, {0, 3}},
        {"everything exported after page 3 moved first and page 2 deleted",
         [](PageManagerModel& m) {
             m.moveItems({2}, 0);
             selectPages(m, {2});
             m.removeSelected();
         },
         true, {2, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath(QStringLiteral("%1.pdf").arg(&c - cases.data()));
        ASSERT_TRUE(writeEdited(input, c.edit, c.exported, out));

        CarriedSummary expected = carriedAfter(rich, c.pages);
        for (qsizetype i = 0, next = 0; i < c.pages.size(); ++i) {
            if (c.pages[i] < 0)
                expected.pages[i] = c.added.value(next++);
        }
        EXPECT_EQ(carriedSummary(out), expected);
        EXPECT_TRUE(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}).has_value());
        auto written = PdfDocument::openFile(out);
        ASSERT_TRUE(written.ok());
        QList<int> rotations;
        for (const PdfPage& page : written.value().pages())
            rotations.append(page.rotation());
        EXPECT_EQ(rotations, c.rotations.isEmpty() ? QList<int>(rotations.size(), 0) : c.rotations);
    }
}

// Outline entries, links and the open action, whether they name their place
// or point at the page, lead to their page's new place; those whose page
// was left out go.
TEST(PageManagerCarryTest, NamedAndExplicitDestinationsFollowTheirPages)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    QTemporaryDir dir;
    const QString input = writeFile(dir, QStringLiteral("places.pdf"), destinationsPdf());
    // Where the input's outline entries, links and open action lead: to
    // "Page n" by n.
    const QList<std::pair<QString, int>> outline{{"One", 1},  {"Two", 2}, {"Three", 3}, {"Four", 4},
                                                 {"Five", 5}, {"Six", 6}, {"Six b", 6}};
    const QMap<int, QList<int>> links{{1, {6, 3}}, {4, {2}}, {6, {4}}};
    const int opensAt = 3;
    struct Case {
        const char* name;
        Edit edit;
        bool exported;
        QList<int> shown; // the pages the output shows, by n
    };
    const std::vector<Case> cases{
        {"pages 2 and 3 deleted",
         [](PageManagerModel& m) {
             selectPages(m, {2, 3});
             m.removeSelected();
         },
         false, {1, 4, 5, 6}},
        {"page 6 moved first", [](PageManagerModel& m) { m.moveItems({5}, 0); }, false, {6, 1, 2, 3, 4, 5}},
        {"pages 4, 3 and 1 exported after page 4 moved first",
         [](PageManagerModel& m) {
             m.moveItems({3}, 0);
             selectPages(m, {1, 3, 4});
         },
         true, {4, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath(QStringLiteral("places%1.pdf").arg(&c - cases.data()));
        ASSERT_TRUE(writeEdited(input, c.edit, c.exported, out));
        const auto at = [&](int n) { return int(c.shown.indexOf(n)) + 1; }; // 0: left out

        QStringList expectedOutline;
        for (const auto& [title, n] : outline) {
            if (at(n))
                expectedOutline << title + QStringLiteral("->") + QString::number(at(n));
        }
        EXPECT_EQ(outlineTargets(out).join(u' ').toStdString(), expectedOutline.join(u' ').toStdString());
        auto written = PdfDocument::openFile(out);
        ASSERT_TRUE(written.ok());
        const PdfDocument document = written.value();
        ASSERT_EQ(document.pageCount(), c.shown.size());
        for (qsizetype i = 0; i < c.shown.size(); ++i) {
            QStringList expected;
            for (int target : links.value(c.shown[i])) {
                if (at(target))
                    expected << QStringLiteral("page %1").arg(at(target));
            }
            expected.sort();
            EXPECT_EQ(linkTargets(document, int(i)).join(u' ').toStdString(), expected.join(u' ').toStdString())
                << "page " << i + 1;
        }
        EXPECT_EQ(openActionPage(document), at(opensAt) ? at(opensAt) : -1);
    }
}

// Four pages that draw one embedded font program and one picture: the page
// tree shares both, as a typeset book shares its fonts.
QByteArray sharedResourcesPdf()
{
    // Bytes that do not compress, so that a second copy shows in the size.
    const auto noise = [](int size, quint32 seed) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (char& b : bytes) {
            seed = seed * 1664525u + 1013904223u;
            b = char(seed >> 24);
        }
        return bytes;
    };
    QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 /MediaBox [0 0 300 300]"
        " /Resources << /Font << /F1 11 0 R >> /XObject << /Im1 14 0 R >> >> >>",
    };
    for (int n = 1; n <= 4; ++n)
        objects << "<< /Type /Page /Parent 2 0 R /Contents " + QByteArray::number(6 + n) + " 0 R >>";
    for (int n = 1; n <= 4; ++n)
        objects << rawStream("q 64 0 0 64 200 200 cm /Im1 Do Q BT /F1 24 Tf 40 150 Td (Page " + QByteArray::number(n)
                             + ") Tj ET");
    objects << "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Shared /FirstChar 32 /LastChar 32 /Widths [250]"
               " /FontDescriptor 12 0 R >>";
    objects << "<< /Type /FontDescriptor /FontName /ABCDEF+Shared /Flags 32 /FontBBox [0 0 1000 1000]"
               " /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 13 0 R >>";
    const QByteArray program = noise(16000, 7);
    objects << rawStream(program, "/Length1 " + QByteArray::number(program.size()));
    objects << rawStream(noise(64 * 64 * 3, 11),
                         "/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /DeviceRGB /BitsPerComponent 8");
    return rawObjectsPdf(objects);
}

TEST(PageManagerCarryTest, WhatPagesShareIsCopiedOnceAsQpdfCopiesIt)
{
    DAVU_REQUIRE_TOOLS("qpdf", "pdffonts", "pdfimages");
    QTemporaryDir dir;
    const QString input = writeFile(dir, QStringLiteral("shared.pdf"), sharedResourcesPdf());
    const QString another = writeFile(dir, QStringLiteral("another.pdf"), sharedResourcesPdf());
    ASSERT_EQ(sharedCount(input), (SharedCount{1, 1}));

    struct Case {
        const char* name;
        Edit edit;
        bool exported;
        QStringList qpdf; // qpdf's arguments for the same pages
    };
    const std::vector<Case> cases{
        {"page 3 deleted",
         [](PageManagerModel& m) {
             selectPages(m, {3});
             m.removeSelected();
         },
         false, {input, QStringLiteral("--pages"), input, QStringLiteral("1,2,4-z"), QStringLiteral("--")}},
        {"pages 1 and 4 turned and exported",
         [](PageManagerModel& m) {
             selectPages(m, {1, 4});
             m.rotateSelected();
         },
         true, {input, QStringLiteral("--pages"), input, QStringLiteral("1,4"), QStringLiteral("--")}},
        // A page that comes again is a page of its own drawing with what
        // its first copy draws with.
        {"page 2 duplicated",
         [](PageManagerModel& m) {
             selectPages(m, {2});
             m.duplicateSelected();
         },
         false, {input, QStringLiteral("--pages"), input, QStringLiteral("1,2,2,3-z"), QStringLiteral("--")}},
        {"page 4 duplicated twice and exported",
         [](PageManagerModel& m) {
             selectPages(m, {4});
             m.duplicateSelected();
             selectPages(m, {4});
             m.duplicateSelected();
         },
         true, {input, QStringLiteral("--pages"), input, QStringLiteral("1-4,4,4"), QStringLiteral("--")}},
        // The other file's pages share their own font and picture.
        {"another file's pages added",
         [&another](PageManagerModel& m) { ASSERT_EQ(m.addPdfPages({another}), 4); }, false,
         {input, QStringLiteral("--pages"), input, another, QStringLiteral("--")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = dir.filePath(QStringLiteral("out%1.pdf").arg(&c - cases.data()));
        const QString byQpdf = dir.filePath(QStringLiteral("qpdf%1.pdf").arg(&c - cases.data()));
        ASSERT_TRUE(writeEdited(input, c.edit, c.exported, out));
        ASSERT_TRUE(runTool(QStringLiteral("qpdf"), c.qpdf + QStringList{byQpdf}).has_value());

        EXPECT_EQ(sharedCount(out), sharedCount(byQpdf));
        EXPECT_LE(QFileInfo(out).size(), QFileInfo(byQpdf).size() * 11 / 10)
            << QFileInfo(out).size() << " bytes against qpdf's " << QFileInfo(byQpdf).size();
    }
}

// A typeset book as pdfTeX writes one: pages that share an embedded font,
// each with links to the web, and everything but the streams in object
// streams (made by qpdf from the plain file).
QString typesetBookPdf(const QTemporaryDir& dir, int pages)
{
    QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", {}, {}, {}, {}}; // then the pages
    QByteArray kids;
    const int linksPerPage = 8;
    const int firstPage = int(objects.size()) + 1;
    for (int p = 0; p < pages; ++p) {
        const int page = firstPage + p * (linksPerPage + 2);
        QByteArray annots;
        for (int k = 0; k < linksPerPage; ++k)
            annots += QByteArray::number(page + 2 + k) + " 0 R ";
        kids += QByteArray::number(page) + " 0 R ";
        objects << "<< /Type /Page /Parent 2 0 R /Contents " + QByteArray::number(page + 1) + " 0 R /Annots [" + annots + "] >>";
        objects << rawStream("BT /F1 10 Tf 72 700 Td (Page " + QByteArray::number(p + 1) + " of the book) Tj ET");
        for (int k = 0; k < linksPerPage; ++k)
            objects << "<< /Type /Annot /Subtype /Link /Rect [72 " + QByteArray::number(600 - 20 * k) + " 300 "
                           + QByteArray::number(612 - 20 * k) + "] /Border [0 0 0] /A << /S /URI /URI (https://example.org/book/"
                           + QByteArray::number(p + 1) + "/section-" + QByteArray::number(k + 1) + ".html) >> >>";
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages)
                 + " /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> >>";
    objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+BookRoman /FirstChar 32 /LastChar 126"
                 " /Widths [" + QByteArray("500 ").repeated(95) + "] /FontDescriptor 4 0 R >>";
    QByteArray program;
    for (int i = 0; i < 400; ++i)
        program += "/glyph" + QByteArray::number(i) + " { " + QByteArray::number(i * 7 % 113) + " 0 rlineto } def\n";
    objects[3] = "<< /Type /FontDescriptor /FontName /ABCDEF+BookRoman /Flags 32 /FontBBox [0 -200 1000 800]"
                 " /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile 5 0 R >>";
    objects[4] = rawStream(program, "/Length1 " + QByteArray::number(program.size()) + " /Length2 0 /Length3 0");
    const QString plain = writeFile(dir, QStringLiteral("book-plain.pdf"), rawObjectsPdf(objects));
    const QString packed = dir.filePath(QStringLiteral("book.pdf"));
    return runTool(QStringLiteral("qpdf"), {QStringLiteral("--object-streams=generate"), plain, packed}) ? packed : QString();
}

QStringList pageTexts(const QString& path)
{
    QStringList texts;
    auto doc = PdfDocument::openFile(path);
    for (int i = 0; doc.ok() && i < doc.value().pageCount(); ++i)
        texts << doc.value().page(i).plainText();
    return texts;
}

// Done and Save (the editor's save) after deleting a page of a book whose
// objects travel in object streams: the file keeps them there, as qpdf
// does, and comes out no larger than qpdf makes it, give or take a tenth.
TEST(PageManagerCarryTest, ABookInObjectStreamsIsSavedAsCompactAsQpdfSavesIt)
{
    DAVU_REQUIRE_TOOLS("qpdf", "pdffonts");
    QTemporaryDir dir;
    const QString input = typesetBookPdf(dir, 24);
    ASSERT_FALSE(input.isEmpty());
    auto source = PdfDocument::openFile(input);
    ASSERT_TRUE(source.ok());
    PageManagerModel model(source.value(), {});
    selectPages(model, {3});
    model.removeSelected();
    auto result = model.buildResult();
    ASSERT_TRUE(result.ok());
    const QString out = dir.filePath(QStringLiteral("saved.pdf"));
    ASSERT_TRUE(NativePDFAnnotationConverter::save(result.value().annotations, result.value().document, out).ok());
    const QString byQpdf = dir.filePath(QStringLiteral("qpdf.pdf"));
    ASSERT_TRUE(runTool(QStringLiteral("qpdf"), {input, QStringLiteral("--pages"), input, QStringLiteral("1-2,4-z"),
                                                 QStringLiteral("--"), byQpdf}));

    EXPECT_LE(QFileInfo(out).size(), QFileInfo(byQpdf).size() * 11 / 10)
        << QFileInfo(out).size() << " bytes against qpdf's " << QFileInfo(byQpdf).size();
    EXPECT_EQ(sharedCount(out).fonts, 1);
    EXPECT_EQ(pageTexts(out), pageTexts(byQpdf));
    EXPECT_EQ(pageTexts(out).value(2).trimmed(), QStringLiteral("Page 4 of the book"));
    EXPECT_TRUE(runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), out}).has_value());
}

// Done and Export on a protected document, as the editor sets the sheet
// up: both outputs keep the document's parts and its exact protection.
TEST(PageManagerCarryTest, AProtectedDocumentsResultAndExportKeepItsExactProtection)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    namespace pc = protected_copies;
    QTemporaryDir dir;
    const QString plain = writeFile(dir, QStringLiteral("plain.pdf"), richPdf());
    for (int e = 0; e < pc::encryptionCount; ++e) {
        SCOPED_TRACE(pc::encryptions[e].name);
        const QString input = dir.filePath(QStringLiteral("protected%1.pdf").arg(e));
        ASSERT_TRUE(pc::protectCopy(plain, input, e));
        const QString typed = pc::typedPassword(e);
        pc::ShowingProtection inputProtection(input);
        const CarriedSummary carried = carriedSummary(input, typed);
        ASSERT_EQ(carried.pages.size(), 4);

        auto opened = PdfDocument::openFile(input);
        ASSERT_TRUE(opened.ok());
        PdfDocument document = opened.value();
        if (document.isLocked()) {
            ASSERT_TRUE(document.unlock(typed));
        }
        PageManagerViewController sheet(document, {}, {}, nullptr);
        sheet.quiet = true;
        sheet.confirmDeleteOverride = true;
        sheet.resultProtection = PdfOutputProtection::like(document);
        sheet.exportProtection = PdfOutputProtection::like(document);
        if (!typed.isEmpty())
            sheet.exportPassword = typed;
        std::optional<PageManagerResult> result;
        sheet.onApply = [&](const PageManagerResult& r) { result = r; };
        sheet.toggleSelection(sheet.model().items()[1].id);
        sheet.deleteSelected();

        const QString exported = dir.filePath(QStringLiteral("export%1.pdf").arg(e));
        QSignalSpy finished(&sheet, &PageManagerViewController::exportFinished);
        sheet.exportPdf(false, exported);
        test::waitFor([&] { return finished.count() > 0; });
        sheet.applyAndClose();
        ASSERT_TRUE(result.has_value());
        const QString applied = dir.filePath(QStringLiteral("result%1.pdf").arg(e));
        ASSERT_TRUE(result->document.writeToFile(applied).ok());

        const pc::ShownProtection expected = inputProtection.result();
        for (const QString& out : {applied, exported}) {
            SCOPED_TRACE(QFileInfo(out).fileName().toStdString());
            EXPECT_EQ(pc::protectionAsShown(out), expected);
            EXPECT_EQ(carriedSummary(out, typed), carriedAfter(carried, {0, 2, 3}));
        }
    }
}

} // namespace
