// Every tool's PDF output is laid out as its input's file: in object streams
// when the input kept them (protected inputs too, under their own
// protection), with a classic table when it did not. Each output passes
// qpdf's check, and a packed one is within 1.1x of qpdf's own packing of it.
// The metadata of a protected input that keeps it in clear stays readable
// XML in every output. Compress is the one tool whose output is not laid
// out so: it gives the compressor's own file (CompressionEnginesTest).
#include "DoctoolsTestSupport.h"

#include "doctools/ImageConversions.h"
#include "doctools/OverlayEngine.h"
#include "doctools/PageImposition.h"
#include "doctools/PageOrganisation.h"
#include "doctools/SecurityEngines.h"
#include "support/CarriedContentPdf.h"
#include "support/ClearMetadataFixtures.h"
#include "support/XmpProperties.h"

#include <functional>

namespace davu::test {
namespace {

// The first four values feed the layout test and the last two the clear metadata test. A classic
// input is the fixture as written, the packed and protected ones are made from it by qpdf, and the
// clear metadata ones are copied from stored files.
enum class LayoutInput { classic, packed, protectedR4, protectedR6, clearMetadataR4, clearMetadataR6 };

// Used for the trace of a failing case only. The clear metadata names come from entries 0 and 1 of
// clearMetadataFixtures, the same indexes makeLayoutInput uses, so the two must change together.
const char* inputName(LayoutInput input)
{
    switch (input) {
    case LayoutInput::classic:
        return "classic";
    case LayoutInput::packed:
        return "in object streams";
    case LayoutInput::protectedR4:
        return "in object streams, AES-128";
    case LayoutInput::protectedR6:
        return "in object streams, AES-256";
    case LayoutInput::clearMetadataR4:
        return clearMetadataFixtures[0].name;
    case LayoutInput::clearMetadataR6:
        return clearMetadataFixtures[1].name;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // that checks enum switches can point out a new input without a name.
    return "";
}

struct LayoutTool {
    const char* name;
    // Runs the tool on the unlocked input; the run publishes afterwards.
    std::function<ToolStatus(ToolRun& run, PdfDocument& input, const QString& inputPath, const QString& typed)> run;
    // Set for unlock alone. It makes runTool hand over no protection, and makes the tests expect
    // no /Encrypt and open the output without a password.
    bool removesProtection = false;
    // What the output's XMP title is made; null: the XMP stays as it was.
    const char* title = nullptr;
};

// The overlay tools give back a path where the table's functions give a bare status. The path is
// dropped, since runTool takes it from the publish step, and an error is passed on.
ToolStatus overlayRan(const ToolResult<OverlayPath>& result)
{
    return result.ok() ? ToolStatus() : toolFailure(result.error());
}

// Both suites walk this table by index, 0 to 23, and take its length from std::size, so a new row
// is run on every input of both. A row must write exactly one file. The rows name page indexes 0
// and 1, so the input needs at least two pages. Repair alone ignores the opened document and works
// from the path and password.
const LayoutTool layoutTools[] = {
    {"watermark",
     [](ToolRun& run, PdfDocument& input, const QString& path, const QString&) {
         return overlayRan(addWatermark(run, input, OverlayTarget{path, "out", false, watermarkArtifactProperties()},
                                        WatermarkStyle{QStringLiteral("DRAFT")}));
     }},
    {"page numbers",
     [](ToolRun& run, PdfDocument& input, const QString& path, const QString&) {
         return overlayRan(addPageNumbers(run, input,
                                          OverlayTarget{path, "out", false, pageNumberArtifactProperties(4)},
                                          PageNumberStyle::ofTotal, 11, input.pageCount(), 4));
     }},
    {"header and footer",
     [](ToolRun& run, PdfDocument& input, const QString& path, const QString&) {
         return overlayRan(addHeaderFooter(run, input,
                                           OverlayTarget{path, "out", false, pageNumberArtifactProperties(4)}, 1, 10,
                                           QStringLiteral("Head"), QStringLiteral("Foot")));
     }},
    {"background",
     [](ToolRun& run, PdfDocument& input, const QString& path, const QString&) {
         return overlayRan(addBackgroundColor(
             run, input, OverlayTarget{path, "out", true, backgroundArtifactProperties()}, QColor(255, 250, 220)));
     }},
    {"n-up", [](ToolRun& run, PdfDocument& input, const QString&,
                const QString&) { return nUpPDF(run, input, "out", 2, false); }},
    {"fix page size", [](ToolRun& run, PdfDocument& input, const QString&,
                         const QString&) { return resizePagesToTarget(run, input, "out", 0); }},
    {"rotate", [](ToolRun& run, PdfDocument& input, const QString&,
                  const QString&) { return rotatePagesToFile(run, input, "out", {0}, 90); }},
    {"extract",
     [](ToolRun& run, PdfDocument& input, const QString&, const QString&) {
         // Both pages are taken in reverse order, so the output cannot simply be the input's pages
         // as they stood.
         return extractPagesToFile(run, input, "out", {1, 0});
     }},
    {"split",
     [](ToolRun& run, PdfDocument& input, const QString&, const QString&) {
         // One group of pages makes one file. A second group would make another, and runTool fails
         // a tool that publishes any number but one.
         return splitPDF(run, input, "out", SplitMode{SplitMode::ranges{{{1, 0}}}});
     }},
    {"remove pages", [](ToolRun& run, PdfDocument& input, const QString&,
                        const QString&) { return writeWithoutPages(run, input, "out", {0}); }},
    {"reverse", [](ToolRun& run, PdfDocument& input, const QString&,
                   const QString&) { return writeReversedPages(run, input, "out"); }},
    {"merge",
     [](ToolRun& run, PdfDocument& input, const QString&, const QString&) {
         // The same open document is given twice, so both halves of the output come from one
         // source with one protection.
         return mergePDFs(run, {input, input}, "out");
     }},
    {"mix",
     [](ToolRun& run, PdfDocument& input, const QString&, const QString&) {
         return alternateMixPDFs(run, {input, input}, "out");
     }},
    {"combine", [](ToolRun& run, PdfDocument& input, const QString&,
                   const QString&) { return combineToSinglePage(run, input, "out"); }},
    {"flatten",
     [](ToolRun& run, PdfDocument& input, const QString&, const QString&) { return flattenPDF(run, input, "out"); }},
    {"grayscale",
     [](ToolRun& run, PdfDocument& input, const QString&, const QString&) {
         return recolorPDF(run, input, "out", RecolorMode::grayscale, QStringLiteral("gray"));
     }},
    {"invert",
     [](ToolRun& run, PdfDocument& input, const QString&, const QString&) {
         return recolorPDF(run, input, "out", RecolorMode::invert, QStringLiteral("inverted"));
     }},
    {"rasterize", [](ToolRun& run, PdfDocument& input, const QString&,
                     const QString&) { return rasterizePDF(run, input, "out", 0.5); }},
    {"crop",
     [](ToolRun& run, PdfDocument& input, const QString&, const QString&) {
         return cropPages(run, input, "out", {0.1, 0.1, 0.1, 0.1});
     }},
    {"document info",
     [](ToolRun& run, PdfDocument& input, const QString&, const QString&) {
         // The title written here must match the row's title field, which the clear metadata test
         // looks for in dc:title.
         return writeDocumentInfo(run, input, "out", QStringLiteral("Title"), "Ann", "Sub", "a, b");
     },
     false, "Title"},
    {"remove document info",
     [](ToolRun& run, PdfDocument& input, const QString&, const QString&) {
         // This row's title is an empty string, not null: the test then expects dc:title to be
         // gone, where null would mean an XMP packet left byte for byte alone.
         return stripDocumentInfo(run, input, "out");
     },
     false, ""},
    {"unlock",
     [](ToolRun& run, PdfDocument& input, const QString&, const QString&) { return unlockPDF(run, input, "out"); },
     true},
    {"remove annotations", [](ToolRun& run, PdfDocument& input, const QString&,
                              const QString&) { return stripAnnotations(run, input, "out", true); }},
    {"repair", [](ToolRun& run, PdfDocument&, const QString& path,
                  const QString& typed) { return repairPDF(run, path, "out", typed); }},
};

// The parameter is the input and an index into layoutTools. GoogleTest builds a new fixture object
// for each pair, so the fixed file names below do not meet those of another case.
class ToolOutputLayoutTest : public ::testing::TestWithParam<std::tuple<LayoutInput, int>> {
protected:
    TempEnvironment env;

    // The carried-content fixture, packed and protected by qpdf as asked.
    QString makeLayoutInput(LayoutInput input)
    {
        if (input == LayoutInput::clearMetadataR4 || input == LayoutInput::clearMetadataR6) {
            // R4 takes entry 0 and R6 entry 1, as in inputName.
            const ClearMetadataFixture& fixture = clearMetadataFixtures[input == LayoutInput::clearMetadataR4 ? 0 : 1];
            const QString copy = QDir(env.root()).filePath(QStringLiteral("input.pdf"));
            // The tools get a copy, so the stored fixture in the source tree is not the file they
            // work on. QFile::copy does not overwrite, so input.pdf must not exist yet.
            EXPECT_TRUE(QFile::copy(QStringLiteral(DAVU_SOURCE_DIR "/tests/support/protected/") + fixture.file, copy));
            return copy;
        }
        const QString plain = QDir(env.root()).filePath(QStringLiteral("plain.pdf"));
        QFile file(plain);
        // The checks in this helper are EXPECTs because an ASSERT returns without a value, which a
        // function returning QString cannot do.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(carriedContentPdf());
        // Closing writes out what is still buffered. qpdf reads the file from another process and
        // could otherwise see it cut short.
        file.close();
        if (input == LayoutInput::classic)
            return plain;
        const QString out = QDir(env.root()).filePath(QStringLiteral("input.pdf"));
        // Applies to the packed input and to both protected ones, so those differ from the packed
        // one by their protection alone.
        QStringList args{QStringLiteral("--object-streams=generate")};
        // The arguments are the user password, the owner password and the key length, and the lone
        // "--" ends the encryption options. With 128 bits qpdf must be told to use AES.
        if (input == LayoutInput::protectedR4)
            args << QStringLiteral("--encrypt") << QStringLiteral("user") << QStringLiteral("owner")
                 << QStringLiteral("128") << QStringLiteral("--use-aes=y") << QStringLiteral("--");
        // A 256-bit key means AES already, so no further option is needed.
        if (input == LayoutInput::protectedR6)
            args << QStringLiteral("--encrypt") << QStringLiteral("user") << QStringLiteral("owner")
                 << QStringLiteral("256") << QStringLiteral("--");
        // qpdf exits with 3 when it only has warnings, so 0 also says that the fixture was read
        // without any.
        EXPECT_EQ(runProgram(QStringLiteral("qpdf"), args << plain << out), 0);
        return out;
    }

    // `tool` run on the input at `path` (opened with `typed`) as its flow
    // runs it: the output takes the input's protection, but unlock's. The
    // one file it publishes; empty when it failed.
    QString runTool(const LayoutTool& tool, const QString& path, const QString& typed)
    {
        PdfDocument document = openPdfFile(path, typed);
        // The tools expect a document that is already open, so a wrong password shows here and not
        // as a failure of the tool.
        EXPECT_FALSE(document.isLocked());
        // The protection is read from the document handed over. An empty PdfDocument has none to
        // copy, which is what unlock needs.
        ToolRun run(protectedLike(tool.removesProtection ? PdfDocument() : document));
        const ToolStatus ran = tool.run(run, document, path, typed);
        EXPECT_TRUE(ran.ok()) << (ran.ok() ? std::string() : ran.error().text.toStdString());
        if (!ran.ok())
            return {};
        auto published = run.publish();
        // An EXPECT does not end the function, so the return below tests the same condition again
        // before it takes front() of the list.
        EXPECT_TRUE(published.ok() && published.value().paths.size() == 1);
        return published.ok() && published.value().paths.size() == 1 ? published.value().paths.front() : QString();
    }
};

} // namespace

TEST_P(ToolOutputLayoutTest, OutputIsLaidOutAsItsInputsFile)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    const auto [input, index] = GetParam();
    const LayoutTool& tool = layoutTools[index];
    SCOPED_TRACE(std::string(tool.name) + " on " + inputName(input));
    const QString path = makeLayoutInput(input);
    const bool protectedInput = input == LayoutInput::protectedR4 || input == LayoutInput::protectedR6;
    // The user password makeLayoutInput gave to qpdf. The other inputs are opened with a null
    // string.
    const QString typed = protectedInput ? QStringLiteral("user") : QString();
    const QString output = runTool(tool, path, typed);
    ASSERT_FALSE(output.isEmpty());

    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const bool packed = input != LayoutInput::classic;
    // A plain byte search works on protected files too, because encryption covers a stream's data
    // and not its dictionary. It relies on the writer putting no space between the two names.
    // Unlock's output must still be packed when its input was.
    EXPECT_EQ(bytes.contains("/Type/ObjStm"), packed);
    // The reference to the encryption dictionary stands in the trailer or the cross-reference
    // stream's dictionary, both readable without a key.
    EXPECT_EQ(bytes.contains("/Encrypt"), protectedInput && !tool.removesProtection);
    QByteArray checked;
    QStringList check{QStringLiteral("--check")};
    if (protectedInput && !tool.removesProtection)
        check << QStringLiteral("--password=user");
    EXPECT_EQ(runProgram(QStringLiteral("qpdf"), check << output, &checked), 0) << checked.constData();
    // The text is searched as well as the exit code, so that a structure qpdf only doubts fails
    // the test with its message shown.
    EXPECT_FALSE(checked.contains("WARNING")) << checked.constData();
    // A classic output has no packing to measure, so the size comparison is left to the other
    // three inputs.
    if (packed) {
        const QString theirs = QDir(env.root()).filePath(QStringLiteral("qpdf.pdf"));
        // qpdf repacks the tool's own output and keeps its encryption by default, so both sizes
        // cover the same content under the same protection.
        QStringList pack{QStringLiteral("--object-streams=generate")};
        if (protectedInput && !tool.removesProtection)
            pack << QStringLiteral("--password=user");
        ASSERT_EQ(runProgram(QStringLiteral("qpdf"), pack << output << theirs), 0);
        // The bound is one-sided. If qpdf needs 20,000 bytes the tool may use up to 22,000, and a
        // smaller file always passes.
        EXPECT_LE(double(bytes.size()), 1.1 * double(QFileInfo(theirs).size()))
            << bytes.size() << " against qpdf's " << QFileInfo(theirs).size();
    }
}

// Four inputs times 24 tools make 96 cases.
INSTANTIATE_TEST_SUITE_P(EveryTool, ToolOutputLayoutTest,
                         ::testing::Combine(::testing::Values(LayoutInput::classic, LayoutInput::packed,
                                                              LayoutInput::protectedR4, LayoutInput::protectedR6),
                                            ::testing::Range(0, int(std::size(layoutTools)))));

// The fixtures' 1,162-byte XMP packet (dc:title "Rich Title"), which
// their protection keeps in clear, as qpdf reads it in every tool's output:
// byte for byte, or as the metadata tools make it.
using ToolClearMetadataTest = ToolOutputLayoutTest;

// The alias reuses the fixture class under a second suite name, which lets these tests be
// instantiated with the clear metadata inputs alone.
TEST_P(ToolClearMetadataTest, XmpStaysReadableInEveryOutput)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    const auto [input, index] = GetParam();
    const LayoutTool& tool = layoutTools[index];
    SCOPED_TRACE(std::string(tool.name) + " on " + inputName(input));
    const QString path = makeLayoutInput(input);
    // Read before the tool runs, as the baseline for the byte comparison below. The size check
    // makes sure that the stored packet is the expected one and not an empty or cut reading.
    const std::optional<QByteArray> stored = xmpAsQpdfReads(path, clearMetadataPassword);
    ASSERT_TRUE(stored && stored->size() == 1162);
    const QString output = runTool(tool, path, clearMetadataPassword);
    ASSERT_FALSE(output.isEmpty());

    // Unlock's output is read with no password, so it would fail here if any protection were left.
    const QString password = tool.removesProtection ? QString() : clearMetadataPassword;
    QByteArray checked;
    // The password is given for unlock's output too, where qpdf has no use for it.
    EXPECT_EQ(runProgram(QStringLiteral("qpdf"), {QStringLiteral("--check"), QStringLiteral("--password=user"), output},
                         &checked),
              0)
        << checked.constData();
    const std::optional<QByteArray> xmp = xmpAsQpdfReads(output, password);
    ASSERT_TRUE(xmp);
    // Three cases by the row's title. Null asks for the same bytes as before, a text asks for
    // exactly that one dc:title, and an empty string, whose first character is the terminator,
    // asks for no dc:title at all.
    if (!tool.title)
        EXPECT_EQ(*xmp, *stored);
    else if (*tool.title)
        EXPECT_EQ(xmpProperties(*xmp).value(QStringLiteral("dc:title")), QStringList{QString::fromUtf8(tool.title)});
    else
        EXPECT_FALSE(xmpProperties(*xmp).contains(QStringLiteral("dc:title"))) << xmp->constData();
    // Whatever else it says stays readable XML.
    EXPECT_EQ(xmpProperties(*xmp).value(QStringLiteral("dc:format")), QStringList{QStringLiteral("application/pdf")});
}

// Two inputs times 24 tools make 48 cases.
INSTANTIATE_TEST_SUITE_P(EveryTool, ToolClearMetadataTest,
                         ::testing::Combine(::testing::Values(LayoutInput::clearMetadataR4,
                                                              LayoutInput::clearMetadataR6),
                                            ::testing::Range(0, int(std::size(layoutTools)))));

} // namespace davu::test
