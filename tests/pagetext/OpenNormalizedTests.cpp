/*
 * Checks how a PDF is prepared for editing: a plain classic file comes back byte for byte, one the
 * raw reader refuses is re-saved into a form it can read, and one that cannot be opened ends in an
 * error. The inputs start from a small hand-written document, which qpdf or a byte replacement
 * turns into the harder variants. Re-saved files are then reopened to see that outline, names,
 * form fields and page count survived. Errors come in two types, the engine's own and the raw
 * reader's.
 */
#include "pagetext/PDFTextEditEngine.h"
#include "pdfraw/PDFRawFile.h"
#include "platform/pdf/PdfObject.h"

#include "ExternalTools.h"
#include "PageTextFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
using Engine = PDFTextEditEngine;

namespace {

// Two pages, an outline entry, a named destination and a form field: the
// parts a pages-only rebuild would lose.
QByteArray richDocument()
{
    // Objects are numbered by their place in this list, starting at 1, so inserting one means
    // renumbering the references after it. Both pages share content 5 and font 6; widget 9 is
    // listed by the page and by the form.
    return rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R /Outlines 7 0 R /Names << /Dests << /Names [(chap) [3 0 R /Fit]] >> >> "
        "/AcroForm << /Fields [9 0 R] >> >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 5 0 R /Resources << /Font << /F1 6 0 R >> >> /Annots [9 0 R] >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 5 0 R /Resources << /Font << /F1 6 0 R >> >> >>",
        rawStream("BT /F1 20 Tf 20 200 Td (Secret words) Tj ET"),
        helvetica,
        "<< /Type /Outlines /First 8 0 R /Last 8 0 R /Count 1 >>",
        "<< /Title (Chapter) /Parent 7 0 R /Dest [3 0 R /Fit] >>",
        "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Ada) /Rect [10 10 100 30] /P 3 0 R >>",
    });
}

QByteArray viaQpdf(const QByteArray& input, const QStringList& options)
{
    // The directory and its files vanish on return, so the output is read into memory first. Any
    // exit code but 0 gives empty bytes, even qpdf's code for mere warnings, and callers must
    // check for that before using the result.
    QTemporaryDir dir;
    const QString in = saveTo(dir, "in.pdf", input);
    const QString out = dir.filePath("out.pdf");
    QStringList args = options;
    args << in << out;
    if (runTool("qpdf", args).exitCode != 0)
        return {};
    QFile f(out);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void expectWholeDocument(const QByteArray& bytes)
{
    // Opened without a password, so a re-saved file that was still locked would fail here. The
    // ASSERT macros leave only this helper, which is why it returns void; the calling test goes on
    // after a failure.
    auto doc = PdfDocument::openData(bytes);
    ASSERT_TRUE(doc.ok());
    EXPECT_FALSE(doc.value().isEncrypted());
    EXPECT_EQ(doc.value().pageCount(), 2);
    auto outline = doc.value().outline();
    ASSERT_TRUE(outline.has_value());
    EXPECT_EQ(outline->size(), 1);
    const PdfObject catalog = PdfObject::catalog(doc.value());
    EXPECT_EQ(catalog.get(u"AcroForm").get(u"Fields").size(), 1);
    EXPECT_TRUE(catalog.get(u"Names").get(u"Dests").isDictionary());
}

} // namespace

TEST(OpenNormalized, classicFilesComeBackAsTheyAre)
{
    const QByteArray input = richDocument();
    auto result = Engine::openNormalized(input, std::nullopt);
    ASSERT_TRUE(result.ok());
    EXPECT_FALSE(result.value().resaved);
    EXPECT_EQ(result.value().data, input);
}

TEST(OpenNormalized, refusedFilesAreResavedWhole)
{
    DAVU_REQUIRE_TOOLS("qpdf"); // makes the refused files
    struct Case {
        const char* name;
        QStringList qpdfOptions;
        std::optional<QString> password;
    };
    // qpdf takes the user password, the owner password and the key length, closed by a double
    // dash. An empty user password lets anyone open the file, so the last case passes no password
    // although the file is encrypted.
    const std::vector<Case> cases = {
        {"object and cross-reference streams", {"--object-streams=generate"}, std::nullopt},
        {"encrypted with a user password", {"--encrypt", "user pass", "owner", "256", "--"}, QStringLiteral("user pass")},
        {"encrypted, owner password only", {"--encrypt", "", "owner", "256", "--"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray input = viaQpdf(richDocument(), c.qpdfOptions);
        ASSERT_FALSE(input.isEmpty());
        // Without this the case would prove nothing: a file the raw reader accepts need not be
        // re-saved at all.
        ASSERT_FALSE(PDFRawFile::parse(input).ok());
        auto result = Engine::openNormalized(input, c.password);
        ASSERT_TRUE(result.ok()) << Engine::description(result.error()).toStdString();
        EXPECT_TRUE(result.value().resaved);
        EXPECT_TRUE(PDFRawFile::parse(result.value().data).ok());
        expectWholeDocument(result.value().data);
    }
}

TEST(OpenNormalized, lockedFilesNeedTheirPassword)
{
    DAVU_REQUIRE_TOOLS("qpdf"); // makes the encrypted file
    const QByteArray input = viaQpdf(richDocument(), {"--encrypt", "pw", "owner", "256", "--"});
    ASSERT_FALSE(input.isEmpty());
    // A missing password and a wrong one must end in the same error.
    for (const std::optional<QString>& password : {std::optional<QString>(), std::optional<QString>("wrong")}) {
        auto result = Engine::openNormalized(input, password);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(std::get<Engine::EngineError>(result.error()), Engine::EngineError::cannotNormalize);
    }
}

TEST(OpenNormalized, hybridFilesAreResaved)
{
    // A trailer naming a cross-reference stream that a classic reader skips.
    QByteArray hybrid = richDocument();
    // The trailer follows the objects and the cross-reference table, so the longer text moves none
    // of the offsets recorded there. If the search text were not found, the file would stay
    // classic, come back as it is and fail the resaved check.
    hybrid.replace("trailer\n<< /Size", "trailer\n<< /XRefStm 0 /Size");
    auto result = Engine::openNormalized(hybrid, std::nullopt);
    ASSERT_TRUE(result.ok()) << Engine::description(result.error()).toStdString();
    EXPECT_TRUE(result.value().resaved);
    EXPECT_FALSE(result.value().data.contains("/XRefStm"));
    expectWholeDocument(result.value().data);
}

TEST(OpenNormalized, pageListsThatDisagreeWithThePlatformAreNotEditedAsTheyAre)
{
    // /Count says two pages, the tree holds one: an index could name another page.
    const QByteArray input = rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 2 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        rawStream("BT /F1 20 Tf 20 200 Td (One) Tj ET"),
        helvetica,
    });
    auto raw = PDFRawFile::parse(input);
    auto platform = PdfDocument::openData(input);
    ASSERT_TRUE(raw.ok() && platform.ok());
    // The case needs a real disagreement, such as 2 pages by /Count against 1 found in the tree.
    // Where both readers count alike there is nothing to test.
    if (platform.value().pageCount() == int(raw.value().pages().size()))
        GTEST_SKIP() << "the platform agrees with the raw page list here";
    // Re-saved so both agree, or refused; never handed back as it is.
    auto result = Engine::openNormalized(input, std::nullopt);
    if (!result.ok()) {
        // Refusing is as good as re-saving here, but only with this error.
        EXPECT_EQ(std::get<Engine::EngineError>(result.error()), Engine::EngineError::cannotNormalize);
        return;
    }
    EXPECT_TRUE(result.value().resaved);
    auto resaved = PdfDocument::openData(result.value().data);
    auto resavedRaw = PDFRawFile::parse(result.value().data);
    ASSERT_TRUE(resaved.ok() && resavedRaw.ok());
    // Either count would do, as long as both readers give the same one, since page indexes pass
    // between them.
    EXPECT_EQ(resaved.value().pageCount(), int(resavedRaw.value().pages().size()));
}

TEST(OpenNormalized, malformedFilesFailWithTheReadersError)
{
    auto result = Engine::openNormalized("%PDF-1.4\nnothing here", std::nullopt);
    ASSERT_FALSE(result.ok());
    // Asserted first because std::get throws when the error holds the other type.
    ASSERT_TRUE(std::holds_alternative<PDFRawError>(result.error()));
    EXPECT_EQ(std::get<PDFRawError>(result.error()).kind(), PDFRawError::Kind::malformed);
}
