// What document tools keep of what their input carries, and how they meet
// damaged inputs: every page kept, or refused in words, never fewer pages.
#include "DoctoolsTestSupport.h"

#include "doctools/ImageConversions.h"
#include "doctools/OverlayEngine.h"
#include "doctools/PageImposition.h"
#include "doctools/PageOrganisation.h"
#include "doctools/SecurityEngines.h"
#include "CarriedSummary.h"
#include "support/DestinationsPdf.h"
#include "support/RichPdf.h"
#include "support/XmpProperties.h"

#include <QRegularExpression>

#include <functional>

namespace davu::test {
namespace {

// Runs document tools on small PDF fixtures and checks what the outputs still carry: links, form
// fields, annotations, labels, outline entries, attachments, title, language, XMP and viewer
// settings. The tests write their inputs through writeInput into one environment that lasts for
// the test, and most give each case an environment and a ToolRun of its own. An engine works
// within the run, and the output paths are known only once publish() has returned them. The
// outputs are then reopened and compared with a summary of the input, cut down or renumbered to
// the pages each one holds. Where a tool may refuse its input, the run is checked for staged files
// instead.
class ToolCarryTest : public ::testing::Test {
protected:
    TempEnvironment env;

    // Writes the bytes under the test's own root and returns the path; a second call with the same
    // name replaces the first file. The open is checked with EXPECT because ASSERT needs a
    // function returning void. The QFile closes on leaving the function, so the bytes are on disk
    // before the caller opens the path.
    QString writeInput(const QByteArray& bytes, const QString& name)
    {
        const QString path = QDir(env.root()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

// The input of a run: the file and its document, opened as the flows open it.
struct Input {
    // Some engines work from the path rather than from the opened document (repair, and the
    // overlays through overlayTarget), so both must stand for the same file.
    QString path;
    PdfDocument document;
};

using Engine = std::function<ToolStatus(davu::ToolRun&, Input&)>;

// Brings the overlay engines to the ToolStatus that Engine returns. An error is passed on whole,
// and the path of a success is dropped, since the tests take their output paths from publish().
ToolStatus overlay(const ToolResult<OverlayPath>& result)
{
    return result.ok() ? ToolStatus() : toolFailure(result.error());
}

// One target for all overlay cases, so that they differ only in what they draw. It names the input
// by its path, and the opened document is handed to the engine separately.
OverlayTarget overlayTarget(const Input& in)
{
    return OverlayTarget{in.path, QStringLiteral("Out"), false, watermarkArtifactProperties()};
}

// Puts the tools that take one input through the same comparison. The summary of the rich fixture
// is read once, carriedAfter derives from it what an output with the given pages should hold, and
// byDesign removes from both sides what the tool is meant to change. A new tool needs only a new
// row.
TEST_F(ToolCarryTest, ToolsOnOneDocumentKeepWhatItCarries)
{
    // Without qpdf the test is skipped, not failed, and GTEST_SKIP leaves the body at once, so
    // nothing below runs.
    if (!hasTool(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf is not installed";
    const QString richPath = writeInput(richPdf(), QStringLiteral("Rich.pdf"));
    const CarriedSummary rich = carriedSummary(richPath);
    // The fixture reads as it was written, so the comparisons below mean something.
    ASSERT_EQ(rich.pages.size(), 4);
    EXPECT_EQ(rich.pages[0].links, (QStringList{QStringLiteral("https://example.com/"), QStringLiteral("page 4")}));
    EXPECT_EQ(rich.pages[0].fields, QStringList{QStringLiteral("name=u:Ada")});
    EXPECT_EQ(rich.pages[1].annotations, (QStringList{QStringLiteral("Popup"), QStringLiteral("Text")}));
    EXPECT_EQ(rich.pages[2].annotations, QStringList{QStringLiteral("FileAttachment+file")});
    EXPECT_EQ(rich.pages[3].label, QStringLiteral("/D A- 2"));
    EXPECT_EQ(rich.pages[3].outline, QStringList{QStringLiteral("Four")});
    EXPECT_EQ(rich.attachments, QStringList{QStringLiteral("data.txt")});
    EXPECT_EQ(rich.title, QStringLiteral("Rich fixture"));
    EXPECT_EQ(rich.language, QStringLiteral("en-GB"));
    EXPECT_EQ(rich.xmp, richXmp());
    EXPECT_TRUE(rich.viewerPreferences);

    // Makes the same fixture behind one password, used for both user and owner. Two rows call this
    // while the table is being built, so the second call rewrites Locked.pdf before a tool has
    // read it, and both rows hold the same path.
    const auto lockedInput = [&] {
        PdfWriteOptions options;
        options.encryption = PdfEncryption::Aes256;
        options.userPassword = options.ownerPassword = QStringLiteral("pw12");
        const QString path = writeInput(openPdf(richPdf()).writeToData(options).value(), QStringLiteral("Locked.pdf"));
        return path;
    };
    // The last three members have defaults, so a plain row ends after its outputs. An empty
    // byDesign means that the output must match in full, and an empty inputPath stands for the
    // rich fixture.
    struct Case {
        const char* tool;
        Engine engine;
        // Page numbers here count from 0. The outer list has one entry for each file, in the order
        // in which publish() returns them, and the inner list gives that file's pages in their
        // order.
        QList<QList<int>> outputs; // the input pages each output holds
        std::function<void(CarriedSummary&)> byDesign = {}; // what the tool changes on purpose
        QString inputPath = {};
        // Opens the input only. The outputs are read with a password of their own, which is empty
        // for all rows but "protect".
        QString password = {};
    };
    // Used for crop and the overlays, whose work can change the text read from a page. The links,
    // fields, annotations, labels and outline entries of those pages are still compared.
    const auto noTexts = [](CarriedSummary& s) {
        for (CarriedPage& p : s.pages)
            p.text.clear();
    };
    // Redrawn pages hold their annotations, fields and links drawn in (a
    // picture holds no text either); labels and outline entries stay theirs.
    const auto redrawn = [](CarriedSummary& s) {
        // The page is built anew from its label and outline, so whatever else CarriedPage holds
        // falls back to its default and drops out of the comparison. The values are given by
        // position and so depend on the order in which CarriedPage declares its members.
        for (CarriedPage& p : s.pages)
            p = CarriedPage{QString(), p.label, p.outline};
    };
    // Pages that share a sheet keep none of what leads to a page; the
    // document around them stays.
    const auto sheets = [](CarriedSummary& s) {
        // The pages are emptied but stay in the list, so their number is still compared: four
        // input pages must come out as one. Attachments, title, language and XMP are left alone
        // and have to match the input's.
        for (CarriedPage& p : s.pages)
            p = CarriedPage{};
        s.viewerPreferences = false;
    };
    // Arguments and outputs both count pages from 0. Deleting {1} leaves 0, 2 and 3, and
    // extracting {3, 0} gives {0, 3}, the order of the document and not of the request. The split
    // ranges keep their own order and make two files, {2, 3} and {1}, with page 0 in neither. The
    // "blank pages" row reads another input, richPdf(2), but is held against the plain fixture, so
    // its output must come down to those same four pages.
    const std::vector<Case> cases{
        {"unlock", [](ToolRun& run, Input& in) { return unlockPDF(run, in.document, "Out"); }, {{0, 1, 2, 3}}, {},
         lockedInput(), QStringLiteral("pw12")},
        {"protect",
         [](ToolRun& run, Input& in) { return protectPDFToFile(run, in.document, "Out", QStringLiteral("new-pw")); },
         {{0, 1, 2, 3}}},
        {"repair", [](ToolRun& run, Input& in) { return repairPDF(run, in.path, "Out"); }, {{0, 1, 2, 3}}},
        {"rotate", [](ToolRun& run, Input& in) { return rotatePagesToFile(run, in.document, "Out", {0, 3}, 90); },
         {{0, 1, 2, 3}}},
        {"crop", [](ToolRun& run, Input& in) { return cropPages(run, in.document, "Out", CropMargins{0.1, 0.1, 0.1, 0.1}); },
         {{0, 1, 2, 3}}, noTexts},
        {"metadata",
         [](ToolRun& run, Input& in) { return writeDocumentInfo(run, in.document, "Out", "New title", "", "", ""); },
         {{0, 1, 2, 3}},
         [](CarriedSummary& s) {
             // Set on both summaries, so title and XMP take no part in this row, which is about
             // the rest of the document. What the edit does to the packet is checked property by
             // property in MetadataToolsChangeTheXmpAsTheyChangeTheInfo.
             s.title = QStringLiteral("New title");
             s.xmp.clear();
         }},
        {"remove metadata", [](ToolRun& run, Input& in) { return stripDocumentInfo(run, in.document, "Out"); },
         {{0, 1, 2, 3}},
         [](CarriedSummary& s) {
             s.title.clear();
             s.xmp.clear();
         }},
        {"remove annotations", [](ToolRun& run, Input& in) { return stripAnnotations(run, in.document, "Out", true); },
         {{0, 1, 2, 3}},
         [](CarriedSummary& s) {
             // Links are not cleared here: the tool is called with true, which keeps them, so they
             // must come through. Fields go along with the annotations, because the widgets that
             // show them are annotations.
             for (CarriedPage& p : s.pages) {
                 p.annotations.clear();
                 p.fields.clear();
             }
         }},
        {"delete", [](ToolRun& run, Input& in) { return writeWithoutPages(run, in.document, "Out", {1}); }, {{0, 2, 3}}},
        {"reverse", [](ToolRun& run, Input& in) { return writeReversedPages(run, in.document, "Out"); }, {{3, 2, 1, 0}}},
        {"extract", [](ToolRun& run, Input& in) { return extractPagesToFile(run, in.document, "Out", {3, 0}); },
         {{0, 3}}},
        {"split",
         [](ToolRun& run, Input& in) { return splitPDF(run, in.document, "Out", {SplitMode::ranges{{{2, 3}, {1}}}}); },
         {{2, 3}, {1}}},
        {"blank pages", [](ToolRun& run, Input& in) { return dropBlankPages(run, in.document, "Out"); }, {{0, 1, 2, 3}},
         {}, writeInput(richPdf(2), QStringLiteral("Blanks.pdf"))},
        {"watermark",
         [](ToolRun& run, Input& in) { return overlay(addWatermark(run, in.document, overlayTarget(in), WatermarkStyle{QStringLiteral("DRAFT")})); },
         {{0, 1, 2, 3}}, noTexts},
        {"page numbers",
         [](ToolRun& run, Input& in) {
             return overlay(addPageNumbers(run, in.document, overlayTarget(in), PageNumberStyle::plain, 12, 4, 4));
         },
         {{0, 1, 2, 3}}, noTexts},
        {"header and footer",
         [](ToolRun& run, Input& in) {
             return overlay(addHeaderFooter(run, in.document, overlayTarget(in), 1, 12, QStringLiteral("H"), QStringLiteral("F")));
         },
         {{0, 1, 2, 3}}, noTexts},
        {"background",
         [](ToolRun& run, Input& in) { return overlay(addBackgroundColor(run, in.document, overlayTarget(in), Qt::yellow)); },
         {{0, 1, 2, 3}}, noTexts},
        {"fix page size", [](ToolRun& run, Input& in) { return resizePagesToTarget(run, in.document, "Out", 0); },
         {{0, 1, 2, 3}}, redrawn},
        {"greyscale",
         [](ToolRun& run, Input& in) { return recolorPDF(run, in.document, "Out", RecolorMode::grayscale, "greyscale"); },
         {{0, 1, 2, 3}}, redrawn},
        {"invert", [](ToolRun& run, Input& in) { return recolorPDF(run, in.document, "Out", RecolorMode::invert, "inverted"); },
         {{0, 1, 2, 3}}, redrawn},
        {"rasterize", [](ToolRun& run, Input& in) { return rasterizePDF(run, in.document, "Out", 1); }, {{0, 1, 2, 3}},
         redrawn},
        {"rasterize, protected input", [](ToolRun& run, Input& in) { return rasterizePDF(run, in.document, "Out", 1); },
         {{0, 1, 2, 3}}, redrawn, lockedInput(), QStringLiteral("pw12")},
        // Four pages on one sheet.
        {"n-up", [](ToolRun& run, Input& in) { return nUpPDF(run, in.document, "Out", 1, false); }, {{0}}, sheets},
        {"combine", [](ToolRun& run, Input& in) { return combineToSinglePage(run, in.document, "Out"); }, {{0}}, sheets},
    };
    // The inputs lie in the test's own environment and outlive the cases, while each case gets a
    // fresh one. The ASSERT checks inside the loop return from the whole test, so a case that
    // fails one stops those after it; SCOPED_TRACE puts the tool's name in the message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        TempEnvironment fresh;
        const QString path = c.inputPath.isEmpty() ? richPath : c.inputPath;
        Input input{path, openPdfFile(path, c.password)};
        ToolRun run;
        const ToolStatus status = c.engine(run, input);
        ASSERT_TRUE(status.ok()) << status.error().text.toStdString();
        auto published = run.publish();
        ASSERT_TRUE(published.ok());
        // Must stay an ASSERT: the loop below uses the row's count to index the published paths,
        // so a missing file would otherwise be read past the end of the list.
        ASSERT_EQ(published.value().paths.size(), c.outputs.size());
        for (qsizetype k = 0; k < c.outputs.size(); ++k) {
            // Comparing with a std::string compares the text, where two char pointers would
            // compare addresses. Since the other outputs are opened with no password, "unlock" and
            // the rasterized protected input must also have lost their encryption to be read at
            // all.
            const QString password = c.tool == std::string("protect") ? QStringLiteral("new-pw") : QString();
            expectSoundPdf(published.value().paths[k], password);
            // Derived from the rich fixture whatever input the row used, so the locked and the
            // blank-page inputs must end up equal to it. It is made anew for each output, because
            // byDesign changes the copy it is given.
            CarriedSummary expected = carriedAfter(rich, c.outputs[k]);
            CarriedSummary found = carriedSummary(published.value().paths[k], password);
            // A row without byDesign holds an empty std::function, which would throw if it were
            // called.
            if (c.byDesign) {
                c.byDesign(expected);
                c.byDesign(found);
            }
            EXPECT_EQ(found, expected) << "output " << k;
        }
    }
}

// Compares the pages of a merge and of a mix one by one with the page each came from, after pageOf
// has adjusted what joining files is bound to change: the targets of links, missing labels and the
// names of repeated fields.
TEST_F(ToolCarryTest, MergeAndMixKeepFormsLinksOutlinesAndLabels)
{
    if (!hasTool(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf is not installed";
    const QString richPath = writeInput(richPdf(), QStringLiteral("Rich.pdf"));
    const QString plainPath = writeInput(labelledPdf(2), QStringLiteral("Plain.pdf"));
    const CarriedSummary rich = carriedSummary(richPath);
    const CarriedSummary plain = carriedSummary(plainPath);
    // A page of input `d` at `index`, with its links pointing where they land.
    const auto pageOf = [](const QList<const CarriedSummary*>& inputs, const QList<std::pair<int, int>>& order, int at) {
        // Each entry of order names an input and a page of it, both from 0, and its position in
        // the list is the place in the result.
        const auto [d, index] = order[at];
        CarriedPage page = inputs[d]->pages[index];
        QStringList links;
        // Link texts count pages from 1 and order counts from 0, hence the -1 and +1. In the
        // merge, "page 4" on the second copy becomes the pair {1, 3}, found at position 7, so the
        // link must read "page 8". In the mix the same link of the first input is {0, 3} at
        // position 5, giving "page 6". Links to the web stay as they are.
        for (const QString& link : page.links) {
            if (!link.startsWith(QStringLiteral("page ")))
                links.append(link);
            else
                links.append(QStringLiteral("page %1").arg(order.indexOf({d, link.mid(5).toInt() - 1}) + 1));
        }
        // The lists are compared in order, and new page numbers can change how the texts sort, so
        // they are sorted again after the rewrite.
        links.sort();
        page.links = links;
        // Without labels of its own, an input's pages are numbered 1, 2, … as it had them.
        if (page.label.isEmpty())
            page.label = QStringLiteral("/D %1").arg(index + 1);
        // A file that came before keeps its field names; the same fields of a
        // later copy are renamed as qpdf renames them ("name+1"), so the two
        // stay apart.
        const qsizetype copiesBefore = inputs.mid(0, d).count(inputs[d]);
        // Copies are counted by the address of their summary, so only an input listed twice with
        // the same pointer counts as repeated. The second file of the merge has one copy before
        // it; the mix has two different summaries and renames nothing.
        if (copiesBefore > 0) {
            for (QString& field : page.fields) {
                // The suffix goes after the first part of the name, which ends at a dot where a
                // child's name follows or at the "=" before the value. For "name=u:Ada" that is
                // position 4, which gives "name+1=u:Ada".
                const qsizetype end = field.indexOf(QRegularExpression(QStringLiteral("[.=]")));
                field.insert(end, QStringLiteral("+%1").arg(copiesBefore));
            }
            page.fields.sort();
        }
        return page;
    };
    // The summaries run parallel to the inputs. They are pointers because pageOf tells a repeated
    // input by its address, and order has one pair for each page of the result.
    struct Case {
        const char* tool;
        std::function<ToolStatus(davu::ToolRun&, const QList<PdfDocument>&)> engine;
        QStringList inputs;
        QList<const CarriedSummary*> summaries;
        QList<std::pair<int, int>> order;
    };
    // Merging a file with itself brings every field name and every link into the result twice, the
    // hardest case for keeping them apart. The mix takes a page from each input in turn, and once
    // the two plain pages are used up the rest of the longer file follows.
    const std::vector<Case> cases{
        {"merge", [](ToolRun& run, const QList<PdfDocument>& d) { return mergePDFs(run, d, "Out"); },
         {richPath, richPath}, {&rich, &rich},
         {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}}},
        {"mix", [](ToolRun& run, const QList<PdfDocument>& d) { return alternateMixPDFs(run, d, "Out"); },
         {richPath, plainPath}, {&rich, &plain},
         {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        TempEnvironment fresh;
        QList<PdfDocument> documents;
        for (const QString& path : c.inputs)
            documents.append(openPdfFile(path));
        ToolRun run;
        ASSERT_TRUE(c.engine(run, documents).ok());
        auto published = run.publish();
        ASSERT_TRUE(published.ok());
        ASSERT_EQ(published.value().paths.size(), 1);
        expectSoundPdf(published.value().paths[0]);
        const CarriedSummary found = carriedSummary(published.value().paths[0]);
        // Checked before the loop, which indexes the found pages by the length of order.
        ASSERT_EQ(found.pages.size(), c.order.size());
        for (qsizetype k = 0; k < c.order.size(); ++k)
            EXPECT_EQ(found.pages[k], pageOf(c.summaries, c.order, int(k))) << "page " << k + 1;
    }
}

// One page "Other" whose document attaches its own "data.txt" ("other"),
// has a title of its own and opens by running a script.
QByteArray otherAttachmentPdf()
{
    // Objects are numbered by their place in the list, from 1: the page is 3, the file
    // specification 6 and the embedded file 7. Inserting one in the middle would shift the
    // references after it. The Info entry is passed apart from the objects because it belongs to
    // the trailer.
    return rawObjectsPdf({"<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(data.txt) 6 0 R] >> >>"
                          " /OpenAction << /S /JavaScript /JS (app.alert(1)) >> >>",
                          "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R"
                          " /Resources << /Font << /F1 5 0 R >> >> >>",
                          rawStream("BT /F1 40 Tf 40 150 Td (Other) Tj ET"),
                          "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                          "<< /Type /Filespec /F (data.txt) /UF (data.txt) /EF << /F 7 0 R >> >>",
                          rawStream("other", "/Type /EmbeddedFile")},
                         "/Info << /Title (Other) >>");
}

// Merge and mix keep every input's attached files, one whose name an
// earlier input took under that name with "+1" before its extension; the
// document's information, XMP, language, viewer settings and open action
// are the first input's, as qpdf keeps them of its primary input, and the
// open action only where it leads to a page of the result.
TEST_F(ToolCarryTest, MergeAndMixKeepEveryInputsAttachmentsAndTheFirstInputsDocument)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    const QString richPath = writeInput(richPdf(), QStringLiteral("Rich.pdf"));
    const QString otherPath = writeInput(otherAttachmentPdf(), QStringLiteral("Other.pdf"));
    const QString placesPath = writeInput(destinationsPdf(), QStringLiteral("Places.pdf"));
    PdfWriteOptions protection;
    protection.encryption = PdfEncryption::Aes256;
    protection.userPassword = protection.ownerPassword = QStringLiteral("pw12");
    const QString lockedPath = writeInput(openPdf(richPdf()).writeToData(protection).value(), QStringLiteral("Locked.pdf"));
    const CarriedSummary rich = carriedSummary(richPath);
    using MultiEngine = ToolStatus (*)(ToolRun&, const QList<PdfDocument>&, const QString&, const QStringList&);
    // Holds what the joined file must show for a list of inputs whose first one decides the
    // document's own settings. The password both opens the protected input and reads the output.
    struct Case {
        const char* name;
        MultiEngine engine;
        QStringList inputs;
        QMap<QString, QByteArray> attachments; // name → content
        QString title;
        bool richDocument; // the first input's language, XMP and viewer settings are the rich fixture's
        int opensAt;       // openActionPage: -1 for none
        QString password = {};
    };
    // The same two files are merged in both orders, so that the first input's part can be told
    // from the second's. With three inputs that each attach "data.txt", the second becomes
    // "data+1.txt" and the third "data+2.txt". The script that opens the other fixture leads to no
    // page, so the merge that starts with it expects -1.
    const QList<Case> cases{
        {"merge", &mergePDFs, {richPath, otherPath}, {{"data.txt", "hello"}, {"data+1.txt", "other"}}, "Rich fixture",
         true, -1},
        {"merge, the other first", &mergePDFs, {otherPath, richPath}, {{"data.txt", "other"}, {"data+1.txt", "hello"}},
         "Other", false, -1},
        {"merge, protected first", &mergePDFs, {lockedPath, otherPath, richPath},
         {{"data.txt", "hello"}, {"data+1.txt", "other"}, {"data+2.txt", "hello"}}, "Rich fixture", true, -1,
         QStringLiteral("pw12")},
        // Page 3 of the first input, where it opens, is the fifth of the mix.
        {"mix", &alternateMixPDFs, {placesPath, richPath}, {{"data.txt", "hello"}}, QString(), false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempEnvironment fresh;
        QList<PdfDocument> documents;
        for (const QString& path : c.inputs)
            documents.append(openPdfFile(path, path == lockedPath ? c.password : QString()));
        // The output takes its protection from the first input, which is why the row that starts
        // with the locked file reads its result with that password and the others read theirs with
        // none.
        ToolRun run(protectedLike(documents[0]));
        // The engine is called through a function pointer, which does not carry default arguments,
        // so the last one has to be written out here although the direct calls elsewhere leave it
        // off.
        const ToolStatus status = c.engine(run, documents, "Out", {});
        ASSERT_TRUE(status.ok()) << status.error().text.toStdString();
        auto published = run.publish();
        ASSERT_TRUE(published.ok());
        ASSERT_EQ(published.value().paths.size(), 1);
        const QString out = published.value().paths[0];
        expectSoundPdf(out, c.password);
        const CarriedSummary found = carriedSummary(out, c.password);
        // The keys of a QMap come sorted, and "+" sorts before ".", so the expected list reads
        // "data+1.txt", "data+2.txt", "data.txt", whatever the order of the inputs.
        EXPECT_EQ(found.attachments, QStringList(c.attachments.keys()));
        for (auto it = c.attachments.begin(); it != c.attachments.end(); ++it) {
            QByteArray shown;
            // Names alone would not show whether two files had traded places, so qpdf writes out
            // each attachment and its bytes are compared with those of the input it came from.
            QStringList args{QStringLiteral("--show-attachment=") + it.key(), out};
            if (!c.password.isEmpty())
                args.prepend(QStringLiteral("--password=") + c.password);
            EXPECT_EQ(runProgram(QStringLiteral("qpdf"), args, &shown), 0) << it.key().toStdString();
            EXPECT_EQ(shown, it.value()) << it.key().toStdString();
        }
        EXPECT_EQ(found.title, c.title);
        // What the first input lacks has to stay empty. With the other fixture first, the
        // language, XMP and viewer settings of the rich file behind it must not fill the gap.
        EXPECT_EQ(found.language, c.richDocument ? rich.language : QString());
        EXPECT_EQ(found.xmp, c.richDocument ? rich.xmp : QByteArray());
        EXPECT_EQ(found.viewerPreferences, c.richDocument);
        EXPECT_EQ(openActionPage(openPdfFile(out, c.password)), c.opensAt);
    }
}

// Pairs each damaged file with each tool and accepts two endings: a refusal that says why and
// leaves nothing staged, or outputs that hold exactly the pages expected. A result with fewer
// pages and no complaint is what must not happen.
TEST_F(ToolCarryTest, DamagedInputsAreRefusedInWordsOrKeptWhole)
{
    struct Tool {
        const char* name;
        Engine engine;
        int pagesOut; // pages the outputs hold together when the input's 3 are kept
    };
    // For tools whose outputs hold the three pages between them. Splitting into single pages
    // belongs here too: it makes three files of one page each, and the pages are summed over the
    // files.
    const auto single = [](const char* name, Engine engine) { return Tool{name, std::move(engine), 3}; };
    // A sound file of two pages for the tools that join inputs, so their result must have 3 + 2 =
    // 5. The merge puts the damaged file first and the mix puts it second, so it is met in both
    // places.
    const QString goodPath = writeInput(labelledPdf(2), QStringLiteral("Good.pdf"));
    const std::vector<Tool> tools{
        single("rotate", [](ToolRun& run, Input& in) { return rotatePagesToFile(run, in.document, "Out", {0, 1, 2}, 90); }),
        single("unlock", [](ToolRun& run, Input& in) { return unlockPDF(run, in.document, "Out"); }),
        single("protect", [](ToolRun& run, Input& in) { return protectPDFToFile(run, in.document, "Out", "pw12"); }),
        single("flatten", [](ToolRun& run, Input& in) { return flattenPDF(run, in.document, "Out"); }),
        single("resize", [](ToolRun& run, Input& in) { return resizePagesToTarget(run, in.document, "Out", 0); }),
        single("crop", [](ToolRun& run, Input& in) { return cropPages(run, in.document, "Out", CropMargins{0.1, 0, 0, 0}); }),
        single("remove annotations", [](ToolRun& run, Input& in) { return stripAnnotations(run, in.document, "Out", false); }),
        single("metadata", [](ToolRun& run, Input& in) { return writeDocumentInfo(run, in.document, "Out", "T", "", "", ""); }),
        single("remove metadata", [](ToolRun& run, Input& in) { return stripDocumentInfo(run, in.document, "Out"); }),
        single("watermark",
               [](ToolRun& run, Input& in) {
                   return overlay(addWatermark(run, in.document, overlayTarget(in), WatermarkStyle{QStringLiteral("X")}));
               }),
        single("page numbers",
               [](ToolRun& run, Input& in) {
                   return overlay(addPageNumbers(run, in.document, overlayTarget(in), PageNumberStyle::plain, 12, 3, 4));
               }),
        single("header and footer",
               [](ToolRun& run, Input& in) {
                   return overlay(addHeaderFooter(run, in.document, overlayTarget(in), 0, 12, QStringLiteral("H"), {}));
               }),
        single("background",
               [](ToolRun& run, Input& in) { return overlay(addBackgroundColor(run, in.document, overlayTarget(in), Qt::cyan)); }),
        single("reverse", [](ToolRun& run, Input& in) { return writeReversedPages(run, in.document, "Out"); }),
        single("split", [](ToolRun& run, Input& in) { return splitPDF(run, in.document, "Out", {SplitMode::everyPage{}}); }),
        {"extract", [](ToolRun& run, Input& in) { return extractPagesToFile(run, in.document, "Out", {0, 1}); }, 2},
        {"delete", [](ToolRun& run, Input& in) { return writeWithoutPages(run, in.document, "Out", {2}); }, 2},
        {"n-up", [](ToolRun& run, Input& in) { return nUpPDF(run, in.document, "Out", 1, false); }, 1},
        {"combine", [](ToolRun& run, Input& in) { return combineToSinglePage(run, in.document, "Out"); }, 1},
        single("greyscale",
               [](ToolRun& run, Input& in) { return recolorPDF(run, in.document, "Out", RecolorMode::grayscale, "g"); }),
        single("invert", [](ToolRun& run, Input& in) { return recolorPDF(run, in.document, "Out", RecolorMode::invert, "i"); }),
        single("rasterize", [](ToolRun& run, Input& in) { return rasterizePDF(run, in.document, "Out", 1); }),
        {"merge",
         [goodPath](ToolRun& run, Input& in) { return mergePDFs(run, {in.document, openPdfFile(goodPath)}, "Out"); }, 5},
        {"mix",
         [goodPath](ToolRun& run, Input& in) { return alternateMixPDFs(run, {openPdfFile(goodPath), in.document}, "Out"); },
         5},
    };
    for (const DamagedPdf& damaged : damagedPdfs()) {
        const QString path = writeInput(damaged.bytes, QString::fromLatin1(damaged.name) + QStringLiteral(".pdf"));
        for (const Tool& tool : tools) {
            SCOPED_TRACE(std::string(damaged.name) + " / " + tool.name);
            TempEnvironment fresh;
            // Opening has to succeed even for a damaged file. The test is about what the tools do
            // with it, so the refusal must come from the tool and not from the opening.
            auto opened = PdfDocument::openFile(path);
            ASSERT_TRUE(opened.ok());
            Input input{path, opened.value()};
            ToolRun run;
            const ToolStatus status = tool.engine(run, input);
            // A refusal must be an error with a message, not a cancellation, and must leave no
            // staged file behind. There is nothing to publish then, so the loop goes on to the
            // next tool.
            if (!status.ok()) {
                EXPECT_FALSE(status.error().isCancelled());
                EXPECT_FALSE(status.error().text.isEmpty());
                EXPECT_TRUE(run.stagedPaths().isEmpty());
                continue;
            }
            auto published = run.publish();
            ASSERT_TRUE(published.ok());
            int pages = 0;
            for (const QString& out : published.value().paths) {
                // Only the output of "protect" is encrypted, with the password its row sets, and
                // could not be opened without it.
                const PdfDocument written = openPdfFile(out, tool.name == std::string("protect") ? QStringLiteral("pw12") : QString());
                EXPECT_GT(written.pageCount(), 0) << out.toStdString();
                // A page nothing here reads is only one the input's file
                // holds, carried as it holds it: the output is an update of it.
                if (!written.unreadablePages().isEmpty()) {
                    // An update appends to a file and leaves what was there untouched, so the
                    // output must begin with the input's bytes, all of them. The result must also
                    // carry a note, so that an unreadable page is not passed on in silence.
                    QFile outFile(out);
                    ASSERT_TRUE(outFile.open(QIODevice::ReadOnly));
                    EXPECT_TRUE(outFile.readAll().startsWith(damaged.bytes)) << out.toStdString();
                    EXPECT_FALSE(published.value().notes.isEmpty()) << out.toStdString();
                }
                pages += written.pageCount();
            }
            // An exact count, so pages that turn up twice fail the test just as lost ones do.
            EXPECT_EQ(pages, tool.pagesOut);
        }
    }
}

// The tools that redraw pages refuse a page they cannot read or draw by its
// number and make nothing: a tree whose second kid leads back to the tree
// itself has no second page to read, and a page of 200 × 200 inches is too
// large to be drawn as a picture (as vectors it is placed like any other).
TEST_F(ToolCarryTest, RedrawingToolsRefuseAPageTheyCannotDrawByItsNumber)
{
    // Builds two files that differ only in the list of kids and in the size of the second page.
    // The objects are the catalog 1, the tree 2, the pages 3 and 4, their contents 5 and 6 and the
    // font 7. The tree states a count of 2 in both, also where its second kid is not a page.
    const auto twoPages = [](const QByteArray& kids, const QByteArray& secondBox) {
        const auto page = [](int contents, const QByteArray& box) {
            return "<< /Type /Page /Parent 2 0 R /MediaBox " + box + " /Resources << /Font << /F1 7 0 R >> >> /Contents "
                   + QByteArray::number(contents) + " 0 R >>";
        };
        return rawObjectsPdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [" + kids + "] /Count 2 >>",
                              page(5, "[0 0 300 300]"), page(6, secondBox), rawStream("BT /F1 40 Tf 40 150 Td (One) Tj ET"),
                              rawStream("BT /F1 40 Tf 40 150 Td (Two) Tj ET"),
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
    };
    // The second kid is object 2, the tree itself, so object 4 is written to the file but no kid
    // leads to it.
    const QString loopPath = writeInput(twoPages("3 0 R 2 0 R", "[0 0 300 300]"), QStringLiteral("Loop.pdf"));
    // At 72 units to the inch, 14400 units make 200 inches.
    const QString hugePath = writeInput(twoPages("3 0 R 4 0 R", "[0 0 14400 14400]"), QStringLiteral("Huge.pdf"));
    // The file is called "In" because the cases pass that as the name, and the page is counted
    // from 1. The same sentence is expected for a page that cannot be read and for one too large
    // to draw.
    const QString refusal = QStringLiteral("Page 2 of \"In\" could not be read. Nothing was made.");
    struct Case {
        const char* tool;
        std::function<ToolStatus(ToolRun&, const PdfDocument&)> engine;
        bool drawsPictures; // refuses the huge page too
    };
    const std::vector<Case> cases{
        {"n-up", [](ToolRun& run, const PdfDocument& d) { return nUpPDF(run, d, "In", 0, false); }, false},
        {"combine", [](ToolRun& run, const PdfDocument& d) { return combineToSinglePage(run, d, "In"); }, false},
        {"fix page size", [](ToolRun& run, const PdfDocument& d) { return resizePagesToTarget(run, d, "In", 0); }, false},
        {"greyscale", [](ToolRun& run, const PdfDocument& d) { return recolorPDF(run, d, "In", RecolorMode::grayscale, "g"); },
         true},
        {"invert", [](ToolRun& run, const PdfDocument& d) { return recolorPDF(run, d, "In", RecolorMode::invert, "i"); },
         true},
        {"rasterize", [](ToolRun& run, const PdfDocument& d) { return rasterizePDF(run, d, "In", 1); }, true},
    };
    for (const Case& c : cases) {
        for (const QString& path : {loopPath, hugePath}) {
            SCOPED_TRACE(std::string(c.tool) + " on " + QFileInfo(path).fileName().toStdString());
            TempEnvironment fresh;
            const PdfDocument document = openPdfFile(path);
            // The page that cannot be read still counts as a page. The tools therefore meet it
            // while they work and have to refuse it, instead of making a file of one page.
            ASSERT_EQ(document.pageCount(), 2);
            ToolRun run;
            const ToolStatus status = c.engine(run, document);
            // The tools that place pages as vectors must accept the huge page. Nothing is
            // published, since only the acceptance matters here.
            if (path == hugePath && !c.drawsPictures) {
                EXPECT_TRUE(status.ok());
                continue;
            }
            ASSERT_FALSE(status.ok());
            EXPECT_EQ(status.error().text, refusal);
            // Page 1 of both files can be drawn, so a tool may have begun its work before it met
            // page 2; even then nothing may be left staged.
            EXPECT_TRUE(run.stagedPaths().isEmpty());
        }
    }
}

// The two metadata tools change the XMP packet as they change Info: edit
// writes the new values there too, remove takes them out; what only XMP
// says stays. What the file still holds is read after qpdf has expanded
// every stream.
TEST_F(ToolCarryTest, MetadataToolsChangeTheXmpAsTheyChangeTheInfo)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    const QString richPath = writeInput(richPdf(), QStringLiteral("Rich.pdf"));
    // What every tool keeps: what only XMP holds; and what the edit keeps
    // besides: what Info still says.
    const QMap<QString, QStringList> onlyXmp{{"dc:format", {"application/pdf"}},
                                             {"xmpMM:DocumentID", {"uuid:rich-1"}},
                                             {"pdfaid:part", {"2"}},
                                             {"pdfaid:conformance", {"B"}}};
    // The three sets grow from one another: onlyXmp is what removal leaves, kept adds what an edit
    // leaves alone, and edited adds the new values. A property added to the first is therefore
    // expected in all the cases.
    QMap<QString, QStringList> kept = onlyXmp;
    kept.insert({{"pdf:Producer", {"Fixture Press"}},
                 {"xmp:CreatorTool", {"Fixture Writer"}},
                 {"xmp:CreateDate", {"2021-03-04T05:06:07Z"}}});
    QMap<QString, QStringList> edited = kept;
    // The rows type the keywords as " x , y". They must be split at the comma and trimmed, giving
    // two entries in dc:subject and the single text "x, y" in pdf:Keywords.
    edited.insert({{"dc:title", {"New title"}},
                   {"dc:creator", {"Ada"}},
                   {"dc:description", {"About"}},
                   {"dc:subject", {"x", "y"}},
                   {"pdf:Keywords", {"x, y"}}});
    const QStringList oldValues{"Rich fixture", "Tester", "Fixtures", "alpha"};
    // The packet of a protected file is encrypted with the rest of it.
    const QString password = QStringLiteral("pw12");
    PdfWriteOptions protection;
    protection.encryption = PdfEncryption::Aes256;
    protection.userPassword = protection.ownerPassword = password;
    const QString lockedPath = writeInput(openPdf(richPdf()).writeToData(protection).value(), QStringLiteral("Locked.pdf"));
    struct Case {
        const char* tool;
        Engine engine;
        QMap<QString, QStringList> xmp; // the packet's properties
        // Searched for as plain text in the expanded file, so a value left behind in Info fails
        // the test as well as one left in the packet.
        QStringList gone;               // found nowhere in the file
        bool isProtected = false;
    };
    // An edit with empty fields must take the old properties out instead of writing empty ones, so
    // it expects just the kept set. Removal also clears the producer, the writer and the creation
    // date, and the date is looked for in two spellings: with dashes as in XMP, and without them
    // as PDF date strings have it.
    const std::vector<Case> cases{
        {"edit",
         [](ToolRun& run, Input& in) { return writeDocumentInfo(run, in.document, "Out", "New title", "Ada", "About", " x , y"); },
         edited, oldValues},
        {"edit, every field cleared",
         [](ToolRun& run, Input& in) { return writeDocumentInfo(run, in.document, "Out", "", "", "", ""); }, kept, oldValues},
        {"remove", [](ToolRun& run, Input& in) { return stripDocumentInfo(run, in.document, "Out"); }, onlyXmp,
         oldValues + QStringList{"Fixture Press", "Fixture Writer", "2021-03-04", "20210304"}},
        {"edit, protected input",
         [](ToolRun& run, Input& in) { return writeDocumentInfo(run, in.document, "Out", "New title", "Ada", "About", " x , y"); },
         edited, oldValues, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        TempEnvironment fresh;
        const QString given = c.isProtected ? password : QString();
        Input input{c.isProtected ? lockedPath : richPath, openPdfFile(c.isProtected ? lockedPath : richPath, given)};
        // The run takes over the input's protection, so the edited copy of a locked file must
        // still ask for a password and open with the same one.
        ToolRun run(protectedLike(input.document));
        ASSERT_TRUE(c.engine(run, input).ok());
        auto published = run.publish();
        ASSERT_TRUE(published.ok());
        ASSERT_EQ(published.value().paths.size(), 1);
        const QString path = published.value().paths[0];
        expectSoundPdf(path, given);
        EXPECT_EQ(requiresPassword(path), c.isProtected);
        const QByteArray xmp = carriedSummary(path, given).xmp;
        EXPECT_EQ(propertiesText(xmpProperties(xmp)), propertiesText(c.xmp)) << xmp.toStdString();

        const QString expanded = QDir(fresh.root()).filePath(QStringLiteral("expanded.pdf"));
        // Text inside compressed or encrypted streams would escape a search of the bytes, so qpdf
        // first writes a decrypted copy with its streams expanded and no object streams. For the
        // unprotected cases the password given is empty.
        ASSERT_EQ(runProgram(QStringLiteral("qpdf"), {QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable"),
                                                      QStringLiteral("--decrypt"), QStringLiteral("--password=") + given, path,
                                                      expanded}),
                  0);
        QFile file(expanded);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (const QString& value : c.gone)
            EXPECT_FALSE(bytes.contains(value.toUtf8())) << value.toStdString();
    }
}

// Tools that keep some pages, and those that redraw them all (flatten, fix
// page size, greyscale, rasterize): every outline entry, link and the open
// action of an output leads to a page of that output, whether it names its
// place or points at the page; those whose page was left out are gone.
TEST_F(ToolCarryTest, WhatLeadsToAPageLeftOutGoesAndTheRestLeadsToItsPage)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    const QString plainPath = writeInput(destinationsPdf(), QStringLiteral("Places.pdf"));
    const QString blanksPath = writeInput(destinationsPdf(2), QStringLiteral("Blanks.pdf"));
    // Where the input's outline entries, links and open action lead: to
    // "Page n" by n.
    const QList<std::pair<QString, int>> outline{{"One", 1},  {"Two", 2}, {"Three", 3}, {"Four", 4},
                                                 {"Five", 5}, {"Six", 6}, {"Six b", 6}};
    const QMap<int, QList<int>> links{{1, {6, 3}}, {4, {2}}, {6, {4}}};
    const int opensAt = 3;
    struct Case {
        const char* tool;
        Engine engine;
        // Counted from 1, like the texts on the pages, while the tools are given indexes from 0:
        // the range {5, 1} shows pages 6 and 2, and deleting {2, 3} takes out pages 3 and 4.
        QList<QList<int>> outputs; // the pages each output shows
        bool blanks = false;
        bool linksDrawnIn = false; // no link stays a link
        bool pictures = false;     // the pages hold no text
    };
    // Take the split by ranges. Its first file shows 6 and 2, so its outline must read Two->2,
    // Six->1, Six b->1. The link on page 6 leads to page 4, which is left out, so it is gone, and
    // so is the open action. The second file holds only page 3 and opens at its page 1.
    const std::vector<Case> cases{
        {"split in chunks",
         [](ToolRun& run, Input& in) { return splitPDF(run, in.document, "Out", {SplitMode::chunks{3}}); },
         {{1, 2, 3}, {4, 5, 6}}},
        {"split by ranges",
         [](ToolRun& run, Input& in) { return splitPDF(run, in.document, "Out", {SplitMode::ranges{{{5, 1}, {2}}}}); },
         {{6, 2}, {3}}},
        {"delete", [](ToolRun& run, Input& in) { return writeWithoutPages(run, in.document, "Out", {2, 3}); }, {{1, 2, 5, 6}}},
        {"extract", [](ToolRun& run, Input& in) { return extractPagesToFile(run, in.document, "Out", {5, 1}); }, {{2, 6}}},
        {"blank pages", [](ToolRun& run, Input& in) { return dropBlankPages(run, in.document, "Out"); },
         {{1, 2, 3, 4, 5, 6}}, true},
        {"flatten", [](ToolRun& run, Input& in) { return flattenPDF(run, in.document, "Out"); }, {{1, 2, 3, 4, 5, 6}},
         false, true},
        {"fix page size", [](ToolRun& run, Input& in) { return resizePagesToTarget(run, in.document, "Out", 1); },
         {{1, 2, 3, 4, 5, 6}}, false, true},
        {"greyscale",
         [](ToolRun& run, Input& in) { return recolorPDF(run, in.document, "Out", RecolorMode::grayscale, "g"); },
         {{1, 2, 3, 4, 5, 6}}, false, true, true},
        {"rasterize", [](ToolRun& run, Input& in) { return rasterizePDF(run, in.document, "Out", 1); },
         {{1, 2, 3, 4, 5, 6}}, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        TempEnvironment fresh;
        const QString path = c.blanks ? blanksPath : plainPath;
        Input input{path, openPdfFile(path)};
        ToolRun run;
        ASSERT_TRUE(c.engine(run, input).ok());
        auto published = run.publish();
        ASSERT_TRUE(published.ok());
        ASSERT_EQ(published.value().paths.size(), c.outputs.size());
        for (qsizetype k = 0; k < c.outputs.size(); ++k) {
            SCOPED_TRACE("output " + std::to_string(k + 1));
            const QList<int>& shown = c.outputs[k];
            const auto at = [&](int n) { return int(shown.indexOf(n)) + 1; }; // 0: left out
            const QString out = published.value().paths[k];
            expectSoundPdf(out);
            QStringList expectedOutline;
            // Goes through the entries in the input's order, which the output has to keep even
            // where its pages are turned round; only the page numbers change.
            for (const auto& [title, n] : outline) {
                if (at(n))
                    expectedOutline << title + QStringLiteral("->") + QString::number(at(n));
            }
            EXPECT_EQ(outlineTargets(out).join(u' ').toStdString(), expectedOutline.join(u' ').toStdString());
            const PdfDocument document = openPdfFile(out);
            QStringList texts;
            for (int n : shown)
                texts << QStringLiteral("Page %1").arg(n);
            // Pages turned into pictures have no text to read, so for them the order of the pages
            // shows only through the outline and the open action.
            if (!c.pictures) {
                EXPECT_EQ(pageTexts(document).join(u' ').toStdString(), texts.join(u' ').toStdString());
            }
            for (qsizetype i = 0; i < shown.size(); ++i) {
                QStringList expected;
                // With the links drawn in, the list is empty and the page must have none left.
                // Otherwise the links to pages that are left out are skipped: in the first chunk,
                // page 1 keeps its link to 3 and loses the one to 6.
                for (int target : c.linksDrawnIn ? QList<int>() : links.value(shown[i])) {
                    if (at(target))
                        expected << QStringLiteral("page %1").arg(at(target));
                }
                // The table lists the targets of page 1 as 6 and 3, while the texts are compared
                // in sorted order, "page 3" before "page 6".
                expected.sort();
                EXPECT_EQ(linkTargets(document, int(i)).join(u' ').toStdString(), expected.join(u' ').toStdString())
                    << "page " << i + 1;
            }
            // Two ways of saying "none" meet here: at() gives 0 for a page left out and
            // openActionPage gives -1.
            EXPECT_EQ(openActionPage(document), at(opensAt) ? at(opensAt) : -1);
        }
    }
}

// Flatten redraws the pages, every annotation drawn in; what the document
// holds around them stays as the editor's flattened copy keeps it: outline,
// labels, information, XMP, language, viewer settings and attached files.
TEST_F(ToolCarryTest, FlattenKeepsWhatTheDocumentHoldsAroundItsPages)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    const QString richPath = writeInput(richPdf(), QStringLiteral("Rich.pdf"));
    CarriedSummary expected = carriedSummary(richPath);
    Input input{richPath, openPdfFile(richPath)};
    ToolRun run;
    ASSERT_TRUE(flattenPDF(run, input.document, "Out").ok());
    auto published = run.publish();
    ASSERT_TRUE(published.ok());
    ASSERT_EQ(published.value().paths.size(), 1);
    const QString out = published.value().paths[0];
    expectSoundPdf(out);
    // Cleared only in what is expected, not in what is found, so the output must really have no
    // fields, links or annotations. The text is left in place and compared: flattened pages still
    // hold theirs as text.
    for (CarriedPage& page : expected.pages) {
        page.fields.clear();
        page.links.clear();
        page.annotations.clear();
    }
    EXPECT_EQ(carriedSummary(out), expected);
    // Pages without fields are not enough, since a form could remain in the catalog with nothing
    // on a page to show it; the entry itself has to be gone.
    EXPECT_TRUE(PdfObject::catalog(openPdfFile(out)).get(u"AcroForm").isNull());
}

// Remove annotations takes out of the form the fields whose widgets went
// with the annotations: no program goes on listing a field that nothing on
// any page shows.
TEST_F(ToolCarryTest, RemoveAnnotationsLeavesNoFieldWithoutAWidget)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    const QString richPath = writeInput(richPdf(), QStringLiteral("Rich.pdf"));
    // The form has to be emptied whether or not the links stay: a page that keeps some of its
    // annotations must still lose its widgets and their fields.
    for (const bool keepLinks : {false, true}) {
        SCOPED_TRACE(keepLinks ? "links kept" : "links removed");
        TempEnvironment fresh;
        Input input{richPath, openPdfFile(richPath)};
        ToolRun run;
        ASSERT_TRUE(stripAnnotations(run, input.document, "Out", keepLinks).ok());
        auto published = run.publish();
        ASSERT_TRUE(published.ok());
        const QString out = published.value().paths.value(0);
        expectSoundPdf(out);
        const QJsonObject form = qpdfJsonObject(out, {QStringLiteral("acroform")}).value("acroform").toObject();
        // Without this check, a missing "acroform" entry in the JSON would read as an empty
        // object, and the empty list of fields below would prove nothing.
        ASSERT_FALSE(form.isEmpty());
        EXPECT_TRUE(form.value("fields").toArray().isEmpty()) << QJsonDocument(form).toJson().toStdString();
        // Counts again from the document's own field tree, beginning at the catalog and not at the
        // pages, so a field that is still listed there is found even if no widget shows it.
        int left = 0;
        forEachField(PdfObject::catalog(openPdfFile(out)).get(u"AcroForm").get(u"Fields"),
                     [&](const PdfObject&, const QString&) { return ++left, true; });
        EXPECT_EQ(left, 0);
    }
}

} // namespace
} // namespace davu::test
