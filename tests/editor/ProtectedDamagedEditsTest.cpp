// Edit Text and the page manager's Export on protected files every reader
// has to rebuild (a startxref that points at an object, an empty user
// password), as Save takes them: the saved file and the export keep the
// file's protection and open without a password in qpdf, MuPDF, Poppler
// and pdf.js, where every page reads as the input's but the one edited.
#include "editor/PageEditPieces.h"
#include "pages/PageManagerViewController.h"
#include "pagetext/PageTextExtraction.h"
#include "platform/pdf/PdfOutputProtection.h"
#include "support/ExternalTools.h"
#include "support/FileBytes.h"
#include "support/ScriptedSavePrompts.h"

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace davu;

namespace {

const char* const protectedDamagedInputs[] = {
    "enc-rc4-startxref-at-obj.pdf",
    "enc-aes128-startxref-at-obj.pdf",
    "enc-aes256-startxref-at-obj.pdf",
};

// What every reader reads of each page of a file.
struct Readings {
    QStringList poppler;
    QStringList mutool;
    std::optional<QStringList> pdfjs;
};

Readings readingsOf(const QString& path, int pages)
{
    Readings read{test::popplerPageTexts(path, pages), test::mutoolPageTexts(path, pages), std::nullopt};
    if (const std::optional<QList<test::PdfjsPage>> pdfjs = test::pdfjsPages(path)) {
        read.pdfjs = QStringList();
        for (const test::PdfjsPage& page : *pdfjs)
            read.pdfjs->append(page.read ? page.text : QStringLiteral("<unread>"));
    }
    return read;
}

// `qpdf --show-encryption` of a file that opens without a password, but the
// line naming the password given; also for a file qpdf warns about.
QByteArray protectionOf(const QString& path)
{
    const test::ToolRun shown = test::runTool(test::findTool(QStringLiteral("qpdf")),
                                              {QStringLiteral("--show-encryption"), path}, {test::ToolChannels::Separate});
    QList<QByteArray> lines = shown.out.split('\n');
    lines.removeIf([](const QByteArray& line) { return line.startsWith("Supplied password"); });
    return shown.exitCode == 0 || shown.exitCode == 3 ? lines.join('\n') : QByteArray();
}

// Each reader reads every page of `written` as it reads the input's, but
// page `edited`, which holds `word` instead of `replaced`.
void expectReadAsTheInput(const QString& written, const Readings& input, int edited = -1, const QString& word = {},
                          const QString& replaced = {})
{
    const int pages = int(input.poppler.size());
    const Readings read = readingsOf(written, pages);
    const auto expectPages = [&](const QStringList& got, const QStringList& wanted, const char* reader) {
        ASSERT_EQ(got.size(), wanted.size()) << reader;
        for (int i = 0; i < pages; ++i) {
            const QString expected = i == edited ? QString(wanted[i]).replace(replaced, word) : wanted[i];
            EXPECT_EQ(got[i].toStdString(), expected.toStdString()) << reader << ", page " << i + 1;
        }
    };
    expectPages(read.poppler, input.poppler, "Poppler");
    expectPages(read.mutool, input.mutool, "MuPDF");
    if (input.pdfjs) {
        ASSERT_TRUE(read.pdfjs.has_value());
        expectPages(*read.pdfjs, *input.pdfjs, "pdf.js");
    }
}

// The texts of the alerts shown while it lives, each answered at once, so
// that a refusal fails the test rather than wait for a click.
class AlertsAnswered {
public:
    AlertsAnswered()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.append(box->text());
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start(20);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

class ProtectedDamagedEditsTest : public ::testing::TestWithParam<const char*> {
protected:
    test::PageEditPieces run;
    QString path;
    QByteArray inputBytes;
    Readings input;
    QByteArray protection;

    void SetUp() override
    {
        path = QDir(run.env.root()).filePath(QLatin1String(GetParam()));
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(DAVU_SOURCE_DIR "/tests/platform/damaged/") + QLatin1String(GetParam()), path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        inputBytes = test::fileBytes(path);
        input = readingsOf(path, 3);
        ASSERT_EQ(input.poppler, (QStringList{"Page 1", "Page 2", "Page 3"}));
        protection = protectionOf(path);
        ASSERT_TRUE(protection.contains("R = "));
        run.open(path);
        ASSERT_TRUE(run.session.pdfDocument.isDamaged());
        ASSERT_TRUE(run.session.pdfDocument.isEncrypted());
    }
};

TEST_P(ProtectedDamagedEditsTest, EditTextAndSaveAppendTheEditUnderTheFilesProtection)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "mutool", "qpdf");
    test::scriptSavePrompts(run.save);
    const PdfDocument opened = run.session.pdfDocument;
    const QList<PageTextBlock> blocks = extractTextBlocks(opened.page(1), 1);
    ASSERT_FALSE(blocks.isEmpty());
    const PageTextBlock& block = blocks.first();
    ASSERT_EQ(block.text.trimmed(), QStringLiteral("Page 2"));
    // "Page" becomes "Kiwi", in the same font: the line keeps its room.
    const AttributedText& text = block.attributedText;
    AttributedText edited;
    edited.append(TextRun{QStringLiteral("Kiwi"), text.runAt(0).font, text.runAt(0).color});
    edited.append(text.mid(4, text.length()));
    edited.lineSpacing = text.lineSpacing;
    {
        AlertsAnswered alerts;
        run.pageEdits.commitTextEdits(block, TextEditCommitResult{edited, block.pageRect});
        run.settle();
        EXPECT_EQ(alerts.texts, QStringList());
    }
    EXPECT_TRUE(run.pageText(1).contains(QStringLiteral("Kiwi")));
    ASSERT_TRUE(run.session.hasEdits);

    const SaveStatus saved = run.save.saveCommand();
    ASSERT_TRUE(saved.ok()) << saved.error().detail.toStdString();
    EXPECT_TRUE(test::fileBytes(path).startsWith(inputBytes));
    EXPECT_EQ(protectionOf(path), protection);
    expectReadAsTheInput(path, input, 1, QStringLiteral("Kiwi"), QStringLiteral("Page"));
}

TEST_P(ProtectedDamagedEditsTest, ThePageManagersExportKeepsTheFilesProtection)
{
    DAVU_REQUIRE_TOOLS("pdftotext", "mutool", "qpdf");
    // As the editor opens the sheet: exports take the document's protection.
    PageManagerViewController sheet(run.session.pdfDocument, {}, {}, nullptr);
    sheet.quiet = true;
    sheet.exportProtection = run.session.outputProtection();
    const QString exported = QDir(run.env.root()).filePath(QStringLiteral("exported.pdf"));
    QSignalSpy finished(&sheet, &PageManagerViewController::exportFinished);
    sheet.exportPdf(false, exported);
    while (finished.count() == 0)
        finished.wait();
    EXPECT_EQ(sheet.lastMessage(), QString());
    ASSERT_TRUE(QFileInfo::exists(exported));
    EXPECT_EQ(protectionOf(exported), protection);
    expectReadAsTheInput(exported, input);
}

INSTANTIATE_TEST_SUITE_P(ThreeProtections, ProtectedDamagedEditsTest, ::testing::ValuesIn(protectedDamagedInputs),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             const std::string file = info.param;
                             return file.substr(4, file.find('-', 4) - 4);
                         });

} // namespace
