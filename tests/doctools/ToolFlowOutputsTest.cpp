/*
 * Runs the document tools end to end, one table row per tool call, and inspects the files they
 * leave behind. For each row a fresh router gets its own output folder and a scripted user, which
 * is loaded with the files to pick, the password to type and the sheet values to submit before the
 * tool starts. The user's recorded errors, sheets, report and output paths are then compared with
 * the row, and PDF outputs are also checked through external programs. The input files are shared
 * by all rows, so a final check looks at them again after the loop.
 */
#include "ScriptedToolUser.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

namespace davu::test {
namespace {

// Doubles as a marker: the test compares a row's output password with this value to decide whether
// the report must say that the password was kept.
const QString flowPassword = QStringLiteral("pw12");

// The inputs every case may pick, written once per test.
struct FlowInputs {
    // The paths below point into this directory, which is removed on destruction, so they are
    // usable only while the struct lives.
    QTemporaryDir tmp;
    QString doc;    // 4 pages "P1" … "P4"
    QString two;    // 2 pages "Q1", "Q2"
    QString locked; // 4 pages, locked with flowPassword
    QString red, blue, junk, notes;

    // The locked file is made in two steps: a plain labelled PDF is opened again and written out
    // with encryption. The images take their format from the file extension, while junk.png holds
    // plain text, so its extension promises an image that cannot be decoded.
    FlowInputs()
    {
        const QDir dir(tmp.path());
        doc = write(dir.filePath("Doc.pdf"), labelledPdf(4));
        two = write(dir.filePath("Two.pdf"), labelledPdf(2, {612, 792}, 0, QStringLiteral("Q")));
        PdfWriteOptions options;
        options.encryption = PdfEncryption::Aes256;
        options.userPassword = options.ownerPassword = flowPassword;
        locked = write(dir.filePath("Locked.pdf"), openPdf(labelledPdf(4)).writeToData(options).value());
        red = dir.filePath("red.png");
        blue = dir.filePath("blue.jpg");
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(red);
        image.fill(Qt::blue);
        image.save(blue);
        junk = write(dir.filePath("junk.png"), "not an image");
        notes = write(dir.filePath("notes.txt"), "First line of the notes.\nSecond line.\n");
    }
    // Returns the path it was given, so a field can be assigned in the same statement that creates
    // its file. EXPECT is used because the ASSERT macros cannot return from a function with a
    // result.
    static QString write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
};

struct ExpectedOutput {
    // UTF-8 text, since the names contain an en dash; it must be read with fromUtf8, not as
    // Latin-1.
    const char* name;
    int pages; // PDFs only; -1 for other files
};

struct FlowCase {
    const char* id;
    // Pointers to members rather than paths, so a row names its inputs symbolically and the loop
    // resolves them against the one FlowInputs object. Their order is the order of picking.
    std::vector<QString FlowInputs::*> inputs;
    std::optional<ToolOptionValues> sheet; // none: the tool shows no sheet
    std::vector<ExpectedOutput> outputs;
    // The password the PDF outputs open with: the input's kept, a new one, or none.
    QString outputPassword;
};

// An engaged but empty value set. It makes the row expect one shown sheet, whereas std::nullopt
// expects none.
ToolOptionValues noValues()
{
    return ToolOptionValues();
}

TEST(ToolFlowOutputsTest, EveryToolWritesSoundOutputsOfTheExpectedShape)
{
    // Skipping comes before any fixture is written, because the page counts and soundness checks
    // depend on these programs.
    if (!hasTool(QStringLiteral("qpdf")) || !hasTool(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "qpdf and pdftoppm check the outputs";
    FlowInputs in;
    ASSERT_TRUE(in.tmp.isValid());
    using I = FlowInputs;
    // Page counts follow from the inputs: merging 4 and 2 pages gives 6, a chunk of "+3" cuts 4
    // pages into 3 and 1, and deleting "1, 3" leaves 2. An empty range stands for all pages, and
    // the undecodable picture among three adds no page, leaving 2.
    const FlowCase cases[] = {
        {"merge", {&I::doc, &I::two}, noValues(), {{"Doc \u2013 merged.pdf", 6}}, {}},
        {"alternateMix", {&I::doc, &I::two}, noValues(), {{"Doc \u2013 mixed.pdf", 6}}, {}},
        {"merge", {&I::locked, &I::two}, noValues(), {{"Locked \u2013 merged.pdf", 6}}, flowPassword},
        {"pdfsToZip", {&I::doc, &I::two}, noValues(), {{"Doc +1.zip", -1}}, {}},
        {"split", {&I::doc}, sheetValues({{"mode", 0}}),
         {{"Doc \u2013 part 1.pdf", 1}, {"Doc \u2013 part 2.pdf", 1}, {"Doc \u2013 part 3.pdf", 1},
          {"Doc \u2013 part 4.pdf", 1}},
         {}},
        {"split", {&I::doc}, sheetValues({{"mode", 1}, {"chunk", QStringLiteral("+3")}}),
         {{"Doc \u2013 part 1.pdf", 3}, {"Doc \u2013 part 2.pdf", 1}}, {}},
        {"split", {&I::locked}, sheetValues({{"mode", 2}, {"ranges", QStringLiteral("1-2, 4")}}),
         {{"Locked \u2013 part 1.pdf", 2}, {"Locked \u2013 part 2.pdf", 1}}, flowPassword},
        {"extractPages", {&I::doc}, sheetValues({{"range", QStringLiteral("3, 2")}}),
         {{"Doc \u2013 extracted.pdf", 2}}, {}},
        {"extractPages", {&I::doc}, sheetValues({{"range", QStringLiteral("")}}),
         {{"Doc \u2013 extracted.pdf", 4}}, {}},
        {"deletePages", {&I::locked}, sheetValues({{"range", QStringLiteral("1, 3")}}),
         {{"Locked \u2013 pages removed.pdf", 2}}, flowPassword},
        {"rotatePages", {&I::doc}, sheetValues({{"angle", 1}, {"range", QStringLiteral("")}}),
         {{"Doc \u2013 rotated.pdf", 4}}, {}},
        {"reversePages", {&I::locked}, std::nullopt, {{"Locked \u2013 reversed.pdf", 4}}, flowPassword},
        {"nUp", {&I::doc}, sheetValues({{"layout", 1}, {"paper", 1}}), {{"Doc \u2013 n-up.pdf", 1}}, {}},
        {"combineSinglePage", {&I::doc}, noValues(), {{"Doc \u2013 one page.pdf", 1}}, {}},
        {"pdfToWord", {&I::doc}, noValues(), {{"Doc.docx", -1}}, {}},
        {"pdfToImage", {&I::doc}, sheetValues({{"format", 1}, {"scale", 1.0}, {"range", QStringLiteral("2")}}),
         {{"Doc \u2013 images", -1}}, {}},
        {"imageToPdf", {&I::red, &I::junk, &I::blue}, sheetValues({{"mode", 1}}), {{"Images.pdf", 2}}, {}},
        {"textToPdf", {&I::notes}, sheetValues({{"size", 13.0}}), {{"notes.pdf", 1}}, {}},
        {"pdfToText", {&I::doc}, std::nullopt, {{"Doc \u2013 text.txt", -1}}, {}},
        {"grayscale", {&I::locked}, noValues(), {{"Locked \u2013 greyscale.pdf", 4}}, flowPassword},
        {"invertColors", {&I::doc}, noValues(), {{"Doc \u2013 inverted.pdf", 4}}, {}},
        {"protect", {&I::locked},
         sheetValues({{"password", QStringLiteral("n\u00e9w-pass")}, {"confirm", QStringLiteral("n\u00e9w-pass")}}),
         {{"Locked \u2013 protected.pdf", 4}}, QStringLiteral("n\u00e9w-pass")},
        {"unlock", {&I::locked}, std::nullopt, {{"Locked \u2013 unlocked.pdf", 4}}, {}},
        {"flatten", {&I::locked}, std::nullopt, {{"Locked \u2013 flattened.pdf", 4}}, flowPassword},
    };
    QWidget page;
    page.show();
    int index = 0;
    for (const FlowCase& c : cases) {
        SCOPED_TRACE(c.id);
        // Each row writes to out1, out2 and so on, because several rows produce equal names, such
        // as "Doc – part 1.pdf" from two of the splits.
        const QString out = QDir(in.tmp.path()).filePath(QStringLiteral("out%1").arg(++index));
        ToolsRouter router(&page);
        router.outputFolder = out;
        ScriptedToolUser user;
        user.attach(router);
        QStringList picked;
        for (auto member : c.inputs)
            picked << in.*member;
        user.picks.push_back(picked);
        // Keyed by file name and registered for every row, including those that pick no locked
        // file.
        user.passwords.insert(QStringLiteral("Locked.pdf"), flowPassword);
        user.sheets.push_back(c.sheet);
        user.use(router, QString::fromLatin1(c.id));

        // ASSERT ends the whole test, not just this row. The report and the output list are read
        // below, so going on without them would be invalid.
        ASSERT_TRUE(user.errors.isEmpty()) << user.errors.join(' ').toStdString();
        EXPECT_TRUE(user.sheetErrors.isEmpty()) << user.sheetErrors.join(' ').toStdString();
        EXPECT_EQ(user.shownSheets.size(), c.sheet ? 1 : 0);
        ASSERT_TRUE(user.report);
        ASSERT_EQ(int(user.outputs.size()), int(c.outputs.size()));
        // True only where the output opens with the input's own password. Protecting with a new
        // password and unlocking both start from the locked file, yet give false here.
        const bool keptPassword = c.outputPassword == flowPassword;
        EXPECT_EQ(user.report->text.endsWith(QStringLiteral("Kept the original file's password")), keptPassword)
            << user.report->text.toStdString();
        for (std::size_t k = 0; k < c.outputs.size(); ++k) {
            const QString path = user.outputs[qsizetype(k)];
            EXPECT_EQ(QFileInfo(path).fileName(), QString::fromUtf8(c.outputs[k].name));
            EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(out).absoluteFilePath());
            if (c.outputs[k].pages < 0) {
                // The image export yields a folder instead of a file, so being a directory is
                // accepted in place of a size above zero.
                EXPECT_TRUE(QFileInfo(path).isDir() || QFileInfo(path).size() > 0);
                continue;
            }
            // Tested separately from opening, so an unlocked output that still asks for a
            // password, or a protected one that does not, is caught.
            EXPECT_EQ(requiresPassword(path), !c.outputPassword.isEmpty()) << path.toStdString();
            expectSoundPdf(path, c.outputPassword);
            EXPECT_EQ(qpdfPageCount(path, c.outputPassword), c.outputs[k].pages) << path.toStdString();
        }
    }
    // The inputs are never changed.
    EXPECT_EQ(requiresPassword(in.locked), true);
    EXPECT_EQ(qpdfPageCount(in.doc), 4);
}

} // namespace
} // namespace davu::test
