// Tools that give a plain input's output a password, on sound and damaged
// inputs: the output is written whole under the new protection, so none of
// the input's plain bytes stay readable in it (a damaged file's update
// would be appended after them); where a whole write would lose a page
// nothing here can read, the tool refuses and names it.
#include "DoctoolsTestSupport.h"

#include "doctools/OverlayEngine.h"
#include "doctools/PageOrganisation.h"
#include "doctools/SecurityEngines.h"
#include "strings/Strings.h"
#include "support/DamagedPdf.h"

#include <functional>

namespace davu::test {
namespace {

const QString newOutputPassword = QStringLiteral("quince-42");

// What every page's content stream says in the clear, in the inputs below.
const QByteArray clearContentText = "24 Tf 50 200 Td";

// Pages "P1", "P2", "P3" whose startxref points three bytes before the
// table, inside the last object's "endobj": MuPDF repairs it, and a write
// that keeps its protection appends to it.
QByteArray startxrefBeforeItsTable()
{
    QByteArray bytes = threePagePdf();
    const qsizetype at = bytes.lastIndexOf("startxref\n") + 10;
    const qsizetype end = bytes.indexOf('\n', at);
    const qsizetype table = bytes.mid(at, end - at).toLongLong();
    bytes.replace(at, end - at, QByteArray::number(table - 3));
    return bytes;
}

struct PlainInput {
    const char* name;
    QByteArray bytes;
    bool damaged;
    int refusedPage; // 0-based page the tools name in refusing; -1: none
};

struct PasswordTool {
    const char* name;
    // The run's own protection (the tools' output password), or none.
    bool runProtects;
    std::function<ToolStatus(ToolRun&, PdfDocument&, const QString& path)> engine;
    QStringList texts; // what the output's pages read, each among what else the tool put there
};

const PasswordTool passwordTools[] = {
    {"rotate",
     true,
     [](ToolRun& r, PdfDocument& d, const QString&) { return rotatePagesToFile(r, d, "Out", {0}, 90); },
     {"P1", "P2", "P3"}},
    {"delete pages",
     true,
     [](ToolRun& r, PdfDocument& d, const QString&) { return writeWithoutPages(r, d, "Out", {1}); },
     {"P1", "P3"}},
    {"metadata",
     true,
     [](ToolRun& r, PdfDocument& d, const QString&) {
         return writeDocumentInfo(r, d, "Out", "Title", "Author", "", "");
     },
     {"P1", "P2", "P3"}},
    {"protect",
     false,
     [](ToolRun& r, PdfDocument& d, const QString&) { return protectPDFToFile(r, d, "Out", newOutputPassword); },
     {"P1", "P2", "P3"}},
    {"watermark",
     true,
     [](ToolRun& r, PdfDocument& d, const QString& path) {
         const ToolResult<OverlayPath> made = addWatermark(
             r, d, OverlayTarget{path, "Out", false, watermarkArtifactProperties()}, WatermarkStyle{"DRAFT"});
         return made.ok() ? ToolStatus() : toolFailure(made.error());
     },
     {"P1", "P2", "P3"}},
};

// A protected output written whole: nothing of the input's plain bytes at its
// start, none of its page text in the clear, sound under the new password.
void expectWrittenWholeUnderTheNewPassword(const QString& out, const QByteArray& input)
{
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_FALSE(written.startsWith(input.left(input.indexOf("endobj"))));
    EXPECT_FALSE(written.contains(clearContentText));
    expectSoundPdf(out, newOutputPassword);
}

TEST(NewProtectionOfDamagedFiles, OutputHoldsNoPlainBytesOfTheInputOrIsRefusedNamingThePage)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    TempEnvironment env;
    const PlainInput plainInputs[] = {
        {"sound", threePagePdf(), false, -1},
        {"startxref before its table", startxrefBeforeItsTable(), true, -1},
        {"a stray token in page 2's dictionary", threePagePdf(PdfDamage::pageDictTokenFlipped), true, -1},
        {"page 1's object unreadable", threePagePdf(PdfDamage::pageObjLineFlipped), true, 0},
    };
    for (const PlainInput& input : plainInputs) {
        const QString path = QDir(env.root()).filePath(QStringLiteral("in.pdf"));
        QFile::remove(path);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(input.bytes) == input.bytes.size());
        }
        ASSERT_TRUE(input.bytes.contains(clearContentText));
        for (const PasswordTool& tool : passwordTools) {
            SCOPED_TRACE(std::string(tool.name) + " on " + input.name);
            PdfDocument document = openPdfFile(path);
            ASSERT_EQ(document.isDamaged(), input.damaged);
            ToolRun run(tool.runProtects ? protectedWith(newOutputPassword) : ToolRun::Options{});
            const ToolStatus status = tool.engine(run, document, path);
            if (input.refusedPage >= 0) {
                ASSERT_FALSE(status.ok());
                // The message names the page, whatever name it gives the file.
                const QString named =
                    Strings::format(Strings::toolsErrPageUnreadable(), input.refusedPage + 1, QStringLiteral("\x01"));
                EXPECT_TRUE(status.error().text.startsWith(named.left(named.indexOf(QChar(1)))))
                    << status.error().text.toStdString();
                EXPECT_TRUE(run.stagedPaths().isEmpty());
                continue;
            }
            ASSERT_TRUE(status.ok()) << status.error().text.toStdString();
            const ToolResult<PublishedOutputs> published = run.publish();
            ASSERT_TRUE(published.ok());
            ASSERT_EQ(published.value().paths.size(), 1);
            const QString out = published.value().paths.front();
            EXPECT_EQ(requiresPassword(out), std::optional<bool>(true));
            expectWrittenWholeUnderTheNewPassword(out, input.bytes);
            const QStringList texts = pageTexts(openPdfFile(out, newOutputPassword));
            ASSERT_EQ(texts.size(), tool.texts.size());
            for (qsizetype i = 0; i < texts.size(); ++i)
                EXPECT_TRUE(texts[i].contains(tool.texts[i])) << texts[i].toStdString();
            QFile::remove(out);
        }
    }
}

// A plain PDF an engine staged as it is, protected on publishing: written
// whole under the password, a page nothing here reads would come out
// empty, so nothing is published; a readable damaged one is published whole.
TEST(NewProtectionOfDamagedFiles, StagedPlainFileIsProtectedWholeOrNotPublished)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    const struct {
        const char* name;
        QByteArray bytes;
        bool published;
    } cases[] = {
        {"startxref before its table", startxrefBeforeItsTable(), true},
        {"page 1's object unreadable", threePagePdf(PdfDamage::pageObjLineFlipped), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempEnvironment env;
        ToolRun run(protectedWith(newOutputPassword));
        const ToolResult<QString> staged = run.stageFile(QStringLiteral("Out"), QStringLiteral("pdf"));
        ASSERT_TRUE(staged.ok());
        {
            QFile file(staged.value());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(c.bytes) == c.bytes.size());
        }
        const ToolResult<PublishedOutputs> published = run.publish();
        ASSERT_EQ(published.ok(), c.published);
        if (!c.published) {
            EXPECT_EQ(published.error(), ToolEngineError::message(Strings::format(Strings::toolsErrPageUnreadable(), 1,
                                                                                  QStringLiteral("Out"))));
            EXPECT_TRUE(documentsEntries(env).isEmpty());
            continue;
        }
        const QString out = published.value().paths.front();
        expectWrittenWholeUnderTheNewPassword(out, c.bytes);
        EXPECT_EQ(pageTexts(openPdfFile(out, newOutputPassword)), (QStringList{"P1", "P2", "P3"}));
    }
}

} // namespace
} // namespace davu::test
