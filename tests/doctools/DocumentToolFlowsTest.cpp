// The decoration, clean-up, crop and rasterize tools driven as a user would:
// a file chosen, a password typed, the real option sheet scripted and
// submitted, the run's result checked on disk by other programs.
#include "doctools_ui/ToolsRouter.h"

#include "DoctoolsTestSupport.h"
#include "design/ClosureSlider.h"
#include "design/DSInputField.h"
#include "design/DSSegmentedView.h"
#include "design/DSToggleRow.h"
#include "doctools_ui/ToolOptionsSheet.h"
#include "doctools_ui/ToolPositionGrid.h"
#include "platform/core/Settings.h"
#include "platform/pdf/PdfAnnotation.h"
#include "support/EventWait.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QUrl>

namespace davu::test {
namespace {

// Looks the tool up by its id. An unknown id gives a default-constructed task instead of failing
// here, so a misspelt id shows up only later, when the run gives no expected output. That task is
// static so that the returned reference stays valid after the call.
const ToolTask& flowTask(const QString& id)
{
    for (const ToolTask& task : ToolTask::all())
        if (task.id == id)
            return task;
    static const ToolTask none;
    return none;
}

using SheetScript = std::function<void(ToolOptionsSheetController&)>;

// Plays the user: picks `pick`, types `password`, edits the real sheet with
// `script` and presses its action button.
struct FlowUser {
    QStringList pick;
    // Left empty, the prompt hook answers with nullopt, that is, with no password at all rather
    // than an empty one.
    std::optional<QString> password;
    SheetScript script;
    // Counted rather than flagged, so that a test can tell one password prompt from a repeated
    // one.
    int prompts = 0;
    int sheets = 0;
    // A copy of the rows as the sheet was asked to open, taken before the script edits anything.
    // It shows the preselected values, not the ones submitted.
    std::vector<ToolOptionRow> shownRows;
    QStringList errors;
    QStringList notices;
    // Set by the showResult hook alone, so it stays empty when a run ends in an error or a notice.
    std::optional<ToolResultReport> report;
    QStringList outputs;
    // Keeps submitted sheets until the user goes out of scope. Without it a sheet would be
    // destroyed as soon as the showOptions hook returned, while the run it started may still be
    // going.
    std::vector<std::unique_ptr<ToolOptionsSheetController>> kept;

    // The hooks capture this object by pointer, so it must outlive the router and must not be
    // copied or moved in between. In runFlow the router is a local and the user belongs to the
    // caller, which gives that order.
    void attach(ToolsRouter& router)
    {
        router.hooks.pickFiles = [this](const ToolFilePick&) { return pick; };
        router.hooks.promptPassword = [this](const QString&) {
            ++prompts;
            return password;
        };
        router.hooks.showError = [this](const QString& message) { errors << message; };
        router.hooks.showNotice = [this](const QString& message) { notices << message; };
        router.hooks.showResult = [this](const ToolResultReport& r, const QStringList& paths) {
            report = r;
            outputs = paths;
        };
        // Plays the whole sheet inside the hook: build, edit, submit. The hook therefore returns
        // only after the submit handler has been called, and no test has to press anything later.
        router.hooks.showOptions = [this](const ToolTask& task, const ToolOptionsRequest& request) {
            ++sheets;
            shownRows = request.rows;
            auto sheet = std::make_unique<ToolOptionsSheetController>(task.title, std::nullopt, std::nullopt, request.rows,
                                                                      request.actionTitle, request.validate, request.submit);
            // The view is asked for before the script runs, so that the script edits a sheet whose
            // view already exists.
            sheet->view();
            // A case without a script submits the sheet with the values it opened with.
            if (script)
                script(*sheet);
            sheet->submit();
            // Moving the pointer does not move the controller itself, so references taken to it
            // during the submit stay valid.
            kept.push_back(std::move(sheet));
        };
    }
    // A run counts as over at its first result, error or notice. runFlow polls this, so an ending
    // that reaches none of the three hooks would keep it waiting until the wait itself gives up.
    bool answered() const { return report || !errors.isEmpty() || !notices.isEmpty(); }
};

// Makes an input with something for the annotation and metadata tools to act on: page 1 gets a
// square and a link, and the document a title and an author. Since page 0 is edited, `pages` must
// be at least 1.
QByteArray annotatedFlowPdf(int pages)
{
    PdfDocument doc = openPdf(labelledPdf(pages, {612, 792}, 0, QStringLiteral("Quarterly figures page ")));
    PdfPage page = doc.page(0);
    PdfAnnotation square = PdfAnnotation::create(QStringLiteral("Square"), QRectF(100, 100, 200, 200));
    EXPECT_TRUE(page.addAnnotation(square).ok());
    PdfAnnotation link = PdfAnnotation::create(QStringLiteral("Link"), QRectF(400, 400, 50, 20));
    link.setUrl(QUrl(QStringLiteral("https://example.org")));
    EXPECT_TRUE(page.addAnnotation(link).ok());
    QVariantMap info{{"Title", "Figures"}, {"Author", "Ann"}};
    EXPECT_TRUE(doc.setAttributes(info).ok());
    return doc.writeToData().value();
}

// A page with a large photo-like image shown small: compressing gains.
QByteArray photoFlowPdf()
{
    // 1200 by 900 pixels shown at 200 by 150 points is 6 pixels a point, or 432 dpi, which leaves
    // a compressor plenty to scale down.
    PdfFixtureBuilder builder;
    FixturePage page;
    QImage image(1200, 900, QImage::Format_RGB888);
    // The colours change from pixel to pixel, red by 7 for a step in x, so the image is not a flat
    // area that is tiny to begin with.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + y) % 256, (x ^ y) % 256, (y * 3) % 256));
    page.image = image;
    page.imageRect = QRectF(72, 72, 200, 150);
    builder.addPage(page);
    // The second page stays empty; the compress test expects both pages in its output.
    builder.addPage(FixturePage{});
    return builder.build();
}

// `bytes` must be an unprotected PDF, as it is opened here without a password. User and owner
// password are the same, so the one password opens the copy with full rights.
QByteArray lockedFlowCopy(const QByteArray& bytes, const QString& password)
{
    PdfWriteOptions options;
    options.encryption = PdfEncryption::Aes256;
    options.userPassword = options.ownerPassword = password;
    return openPdf(bytes).writeToData(options).value();
}

// Returns the full path. The file is closed when the local QFile goes out of scope, so the bytes
// are on disk before the caller starts a run. A file of the same name is overwritten.
QString writeFlowInput(const QDir& dir, const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
}

// The uncompressed body of a PDF, to look for the marks the tools leave.
QByteArray expandedPdf(const QString& path, const QString& password = {})
{
    // An empty result also stands for a missing qpdf, so callers check for the program before they
    // search the bytes for a mark.
    if (!hasTool(QStringLiteral("qpdf")))
        return {};
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("x.pdf"));
    // Without object streams the dictionaries stand in the file as readable text, which lets a
    // mark such as "/Subtype /Watermark" be found by a plain byte search.
    QStringList args{QStringLiteral("--qdf"), QStringLiteral("--object-streams=disable")};
    if (!password.isEmpty())
        args << QStringLiteral("--password=") + password << QStringLiteral("--decrypt");
    args << path << out;
    // The exit code is left aside: if qpdf writes no file, the open below fails and the result is
    // empty, so the caller's search for its mark fails too.
    runProgram(QStringLiteral("qpdf"), args);
    QFile file(out);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives null when the row holds another kind of control than T, so T has to match what the tool's
// sheet shows in that row.
template <typename T>
T* sheetControl(ToolOptionsSheetController& sheet, int row)
{
    return dynamic_cast<T*>(sheet.rowControl(row));
}

void dragSlider(ToolOptionsSheetController& sheet, int row, double value)
{
    auto* slider = sheetControl<ClosureSlider>(sheet, row);
    // On failure this leaves only the helper; the calling script goes on and the sheet is
    // submitted with the slider unmoved.
    ASSERT_NE(slider, nullptr);
    const double fraction = (value - slider->minValue()) / (slider->maxValue() - slider->minValue());
    slider->setValue(int(std::lround(fraction * slider->maximum())));
}

struct DocumentFlowCase {
    // Used for the lookup in flowTask and as part of the output folder's name, so ids must be
    // unique within the list.
    const char* id;
    SheetScript script;
    const char* suffix;        // the output name after "Notes – "
    const char* extension;
    int pages;                 // of the output; 0 for a text file
    const char* mark = nullptr; // in the expanded output
    // Called for the unprotected input only; the protected runs compare password, page count and
    // folder contents instead.
    std::function<void(const PdfDocument&)> check = {};
};

// GoogleTest builds a new fixture for each test, so settings, folders and the parent widget start
// afresh. The environment is declared first and is therefore destroyed last, after the widget.
class DocumentToolFlowsTest : public ::testing::Test {
protected:
    TempEnvironment env;
    QTemporaryDir tmp;
    QWidget page;

    void SetUp() override { page.show(); }

    // Runs one tool to its end; the result or the error is in the user.
    void runFlow(FlowUser& user, const QString& id, const QString& folderName)
    {
        // The router lives only as long as this call, so the run has to be finished before the
        // function returns.
        ToolsRouter router(&page);
        // A folder per flow lets a test judge what one run published by listing that folder.
        router.outputFolder = QDir(tmp.path()).filePath(folderName);
        QDir().mkpath(router.outputFolder);
        // An empty handler, so that a request to open an editor has no effect in these tests.
        router.onOpenEditor = [](const QString&, const std::optional<EditorLaunchAction>&) {};
        user.attach(router);
        router.run(flowTask(id));
        test::waitFor([&] { return user.answered(); });
        // Lets events still queued after the answer be handled while the router exists, instead of
        // after its destruction.
        QTest::qWait(10);
    }

    // The list is shared by the plain and the protected test. Scripts find controls by row index,
    // so a change to the order of a sheet's rows has to be followed here.
    std::vector<DocumentFlowCase> cases() const
    {
        // Expected numbers come from the 612 by 792 input: cropping a tenth of the height leaves
        // 792 - 79.2 = 712.8. The resize check looks at the last page and expects landscape 842 by
        // 595, which shows that later pages are changed as well. Rasterized pages must hold no
        // text any more.
        return {
            {"watermark", {}, "watermarked", "pdf", 3, "/Subtype /Watermark"},
            {"pageNumbers",
             [](ToolOptionsSheetController& s) { sheetControl<ToolPositionGrid>(s, 0)->select(1); },
             "numbered", "pdf", 3, "/Subtype /Header"},
            {"headerFooter",
             [](ToolOptionsSheetController& s) { sheetControl<DSInputField>(s, 1)->setText("Confidential draft"); },
             "header-footer", "pdf", 3, "/Type /Pagination>>"},
            {"backgroundColor", {}, "background", "pdf", 3, "/Type /Background"},
            {"crop", [](ToolOptionsSheetController& s) { dragSlider(s, 0, 0.1); }, "cropped", "pdf", 3, nullptr,
             [](const PdfDocument& out) { EXPECT_NEAR(out.page(0).cropBox().height(), 712.8, 0.5); }},
            {"removeAnnotations", [](ToolOptionsSheetController& s) { sheetControl<DSToggleRow>(s, 0)->tapped(); },
             "no annotations", "pdf", 3, nullptr,
             [](const PdfDocument& out) {
                 // The input page had a square and a link. The script taps the toggle in row 0
                 // before submitting, after which the link alone must be left.
                 const auto annotations = out.page(0).annotations();
                 ASSERT_EQ(annotations.size(), 1);
                 EXPECT_EQ(annotations.front().type(), QStringLiteral("Link"));
             }},
            {"editMetadata",
             [](ToolOptionsSheetController& s) { sheetControl<DSInputField>(s, 3)->setText(" a , , b "); },
             "metadata edited", "pdf", 3, nullptr,
             [](const PdfDocument& out) {
                 // The script edits only row 3, so the title has to come through unchanged. The
                 // keywords " a , , b " are trimmed and the empty one between the commas is
                 // dropped.
                 EXPECT_EQ(out.attributes().value("Title").toString(), "Figures");
                 EXPECT_EQ(out.attributes().value("Keywords").toString(), "a, b");
             }},
            {"removeMetadata", {}, "metadata removed", "pdf", 3, nullptr,
             [](const PdfDocument& out) { EXPECT_TRUE(out.attributes().value("Title").toString().isEmpty()); }},
            {"fixPageSize", [](ToolOptionsSheetController& s) { sheetControl<DSSegmentedView>(s, 0)->select(1); },
             "resized", "pdf", 3, nullptr,
             [](const PdfDocument& out) { EXPECT_EQ(out.page(2).mediaBox().size(), QSizeF(842, 595)); }},
            {"rasterize", [](ToolOptionsSheetController& s) { dragSlider(s, 0, 1); }, "rasterized", "pdf", 3, nullptr,
             [](const PdfDocument& out) { EXPECT_TRUE(out.page(0).string().trimmed().isEmpty()); }},
            {"ocr", {}, "text", "txt", 0},
        };
    }
};

TEST_F(DocumentToolFlowsTest, EveryToolWritesOneSoundOutputNamedAfterItsInput)
{
    const QString input = writeFlowInput(QDir(tmp.path()), "Notes.pdf", annotatedFlowPdf(3));
    for (const DocumentFlowCase& c : cases()) {
        SCOPED_TRACE(c.id);
        FlowUser user;
        user.pick = {input};
        user.script = c.script;
        runFlow(user, c.id, c.id);
        // An ASSERT ends the whole test, not just this round, so tools later in the list are not
        // run after a failure here.
        ASSERT_TRUE(user.errors.isEmpty()) << user.errors.join(' ').toStdString();
        ASSERT_EQ(user.outputs.size(), 1);
        const QFileInfo output(user.outputs.front());
        // The name is the input's base name, an en dash between spaces and the suffix, as in
        // "Notes – watermarked.pdf".
        EXPECT_EQ(output.fileName(), QStringLiteral("Notes \u2013 %1.%2").arg(c.suffix, c.extension));
        EXPECT_EQ(user.prompts, 0);
        EXPECT_EQ(user.sheets, c.pages == 0 ? 0 : 1); // text recognition runs straight away
        // An unprotected input must not bring up the note on a kept password.
        EXPECT_FALSE(user.report->text.contains("password"));
        if (c.pages == 0) {
            EXPECT_TRUE(output.size() > 0);
            continue;
        }
        expectSoundPdf(output.filePath());
        const PdfDocument out = openPdfFile(output.filePath());
        EXPECT_EQ(out.pageCount(), c.pages);
        if (c.check)
            c.check(out);
        if (c.mark && hasTool("qpdf")) {
            EXPECT_TRUE(expandedPdf(output.filePath()).contains(c.mark)) << c.mark;
        }
    }
}

TEST_F(DocumentToolFlowsTest, ProtectedInputsGiveOutputsWithTheSamePassword)
{
    const QString input = writeFlowInput(QDir(tmp.path()), "Notes.pdf", lockedFlowCopy(annotatedFlowPdf(3), "pw12"));
    for (const DocumentFlowCase& c : cases()) {
        SCOPED_TRACE(c.id);
        FlowUser user;
        user.pick = {input};
        user.password = QStringLiteral("pw12");
        user.script = c.script;
        runFlow(user, c.id, QStringLiteral("locked-") + c.id);
        ASSERT_TRUE(user.errors.isEmpty()) << user.errors.join(' ').toStdString();
        // One prompt has to do for the whole run, including the writing of the protected output.
        EXPECT_EQ(user.prompts, 1);
        ASSERT_EQ(user.outputs.size(), 1);
        const QString output = user.outputs.front();
        if (c.pages == 0) { // a text file is never protected
            EXPECT_FALSE(user.report->text.contains("password"));
            continue;
        }
        EXPECT_TRUE(user.report->text.endsWith("Kept the original file's password"));
        // This needs qpdf: without it requiresPassword gives nullopt, which is not equal to true.
        EXPECT_EQ(requiresPassword(output), std::optional<bool>(true));
        expectSoundPdf(output, "pw12");
        const PdfDocument out = openPdfFile(output, "pw12");
        EXPECT_EQ(out.pageCount(), c.pages);
        // Only the protected output reached the folder: nothing in the clear.
        EXPECT_EQ(QDir(QFileInfo(output).path()).entryList(QDir::Files).size(), 1);
    }
}

TEST_F(DocumentToolFlowsTest, CompressOpensOnTheStoredPresetAndTellsOfAResultWithoutGain)
{
    const QDir dir(tmp.path());
    const QString photo = writeFlowInput(dir, "Photo.pdf", photoFlowPdf());
    // A small text file: nothing in it the compressor can make smaller.
    const QString plain = writeFlowInput(dir, "Plain.pdf", labelledPdf(2));
    // Stored before the run because the sheet takes its opening preset from this setting. The
    // value lies beyond the last segment on purpose.
    Settings::shared().setInteger(QStringLiteral("ToolsCompressPreset"), 7);

    FlowUser gains;
    gains.pick = {photo};
    gains.script = [](ToolOptionsSheetController& s) { sheetControl<DSSegmentedView>(s, 0)->select(0); };
    runFlow(gains, "compress", "photo");
    ASSERT_TRUE(gains.errors.isEmpty()) << gains.errors.join(' ').toStdString();
    EXPECT_TRUE(gains.notices.isEmpty());
    ASSERT_FALSE(gains.shownRows.empty());
    // The rows were copied before the script ran, so this is the preselected segment and not the 0
    // the script chose.
    EXPECT_EQ(gains.shownRows[0].selected, 2); // 7 is clamped to the sharpest
    // The setting still holds 7 after the run: neither the clamped value nor the segment picked in
    // the sheet has been written back.
    EXPECT_EQ(Settings::shared().integer(QStringLiteral("ToolsCompressPreset")), std::optional<qint64>(7));
    ASSERT_EQ(gains.outputs.size(), 1);
    EXPECT_EQ(QFileInfo(gains.outputs.front()).fileName(), QStringLiteral("Photo \u2013 compressed.pdf"));
    EXPECT_LT(QFileInfo(gains.outputs.front()).size(), QFileInfo(photo).size());
    EXPECT_TRUE(gains.report->text.contains("smaller")) << gains.report->text.toStdString();
    expectSoundPdf(gains.outputs.front());
    EXPECT_EQ(openPdfFile(gains.outputs.front()).pageCount(), 2);

    FlowUser none;
    none.pick = {plain};
    // Without a script the sheet goes out with its opening preset.
    runFlow(none, "compress", "plain");
    // Nothing to gain is no error: a notice says so.
    EXPECT_EQ(none.notices,
              QStringList{QStringLiteral("This file is already optimized — it can’t be reduced further.")});
    EXPECT_TRUE(none.errors.isEmpty()) << none.errors.join(' ').toStdString();
    EXPECT_FALSE(none.report);
    // runFlow made this folder beforehand, so it being empty means that the run published nothing.
    EXPECT_TRUE(QDir(dir.filePath("plain")).isEmpty());
}

TEST_F(DocumentToolFlowsTest, FailuresEndInTheErrorAlertAndLeaveNothingBehind)
{
    const QDir dir(tmp.path());
    struct Case {
        const char* id;
        QByteArray input;
        std::optional<QString> password;
        SheetScript script;
        const char* error;
        int prompts;
    };
    const Case cases[] = {
        // Left and right at 45 % each leave 8 of 80 points.
        {"crop", labelledPdf(1, {80, 200}), std::nullopt,
         [](ToolOptionsSheetController& s) {
             // Rows 2 and 3 are the left and right margins. Each takes 36 of the 80 points, and
             // the 8 left over are refused although they are more than nothing.
             dragSlider(s, 2, 0.45);
             dragSlider(s, 3, 0.45);
         },
         "The crop margins are too large — no page area remains.", 0},
        // Repair asks for the password of a locked file like every tool; a wrong one ends it.
        {"repair", lockedFlowCopy(labelledPdf(2), "pw12"), QStringLiteral("wrong"), {}, "Could not open this PDF file.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        FlowUser user;
        // Inputs lie beside the output folder, not in it, so they do not disturb the check that it
        // is empty.
        user.pick = {writeFlowInput(dir, QStringLiteral("In-%1.pdf").arg(c.id), c.input)};
        user.password = c.password;
        user.script = c.script;
        runFlow(user, c.id, QStringLiteral("out-") + c.id);
        // Comparing the whole list also catches a failure that is reported twice.
        EXPECT_EQ(user.errors, QStringList{QString::fromUtf8(c.error)});
        // The wrong password is asked for once; the run then ends instead of prompting again.
        EXPECT_EQ(user.prompts, c.prompts);
        EXPECT_FALSE(user.report);
        EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("out-") + c.id)).isEmpty());
    }
}

TEST_F(DocumentToolFlowsTest, RepairRebuildsAFileAndAsksOnlyForAPassword)
{
    // Despite its name the file is sound. The test is about the flow: no sheet, the output's name,
    // and page texts that survive the rebuild in order.
    const QString input = writeFlowInput(QDir(tmp.path()), "Damaged.pdf", labelledPdf(2));
    FlowUser user;
    user.pick = {input};
    runFlow(user, "repair", "repair");
    ASSERT_TRUE(user.errors.isEmpty()) << user.errors.join(' ').toStdString();
    EXPECT_EQ(user.sheets, 0);
    ASSERT_EQ(user.outputs.size(), 1);
    EXPECT_EQ(QFileInfo(user.outputs.front()).fileName(), QStringLiteral("Damaged \u2013 repaired.pdf"));
    expectSoundPdf(user.outputs.front());
    EXPECT_EQ(pageTexts(openPdfFile(user.outputs.front())), (QStringList{"P1", "P2"}));

    // A locked file that opens asks for its password, and the repaired file keeps it.
    FlowUser locked;
    // Written under another name and run into another folder, so the two flows of this test do not
    // meet.
    locked.pick = {writeFlowInput(QDir(tmp.path()), "Locked.pdf", lockedFlowCopy(labelledPdf(2), "pw12"))};
    locked.password = QStringLiteral("pw12");
    runFlow(locked, "repair", "repair-locked");
    ASSERT_TRUE(locked.errors.isEmpty()) << locked.errors.join(' ').toStdString();
    EXPECT_EQ(locked.prompts, 1);
    ASSERT_EQ(locked.outputs.size(), 1);
    EXPECT_EQ(requiresPassword(locked.outputs.front()), std::optional<bool>(true));
    EXPECT_EQ(pageTexts(openPdfFile(locked.outputs.front(), "pw12")), (QStringList{"P1", "P2"}));
}

} // namespace
} // namespace davu::test
