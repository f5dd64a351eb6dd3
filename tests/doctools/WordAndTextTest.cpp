/*
 * Runs the text extraction, Word export and text-to-PDF conversions and reads their results back,
 * along with the smaller functions that split, escape and assemble text. A conversion stages its
 * output in a run and publishing yields the final paths, so tests convert, publish and then open
 * the files, in that order. Refusals are compared by their exact message or error. Checks with
 * outside programs run only where those are installed, so the assertions around them have to hold
 * up alone.
 */
#include "DoctoolsTestSupport.h"

#include "doctools/TextConversions.h"
#include "doctools/WordDocumentWriter.h"

namespace davu::test {
namespace {

class WordAndTextTest : public ::testing::Test {
protected:
    // Made anew for each test, so input files and published names from one test do not affect the
    // numbering of names in another.
    TempEnvironment env;

    // An empty list of lines gives a page without text, which is how the tests get blank or
    // scan-like pages.
    static PdfDocument pagesWithText(const std::vector<QStringList>& pages)
    {
        PdfFixtureBuilder builder;
        for (const QStringList& lines : pages) {
            FixturePage page;
            page.lines = lines;
            builder.addPage(page);
        }
        return openPdf(builder.build());
    }

    // Writes the bytes as they are, with no newline or encoding change. The file closes when f
    // goes out of scope, so the data is on hand before the caller opens the path.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(env.root()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // A fatal assertion cannot be used in a function that returns a value. A failed publish is
    // recorded instead and gives an empty list, which the callers' own checks on names then trip
    // over.
    QStringList publish(ToolRun& run)
    {
        auto published = run.publish();
        EXPECT_TRUE(published.ok());
        return published.ok() ? published.value().paths : QStringList();
    }
};

TEST_F(WordAndTextTest, PlainTextReadsWhatTheFullTextShows)
{
    PdfDocument doc = pagesWithText({{"First line", "Second line with more words", "x < y & z"}, {}, {"  padded  "}});
    // The text of the document in memory must equal the text read after writing and reopening, for
    // the blank page and the padded line too.
    PdfDocument again = openPdf(doc.writeToData().value());
    for (int i = 0; i < doc.pageCount(); ++i)
        EXPECT_EQ(doc.page(i).plainText(), again.page(i).string()) << i;
}

TEST_F(WordAndTextTest, AllPagesInOneWalkAreThePagesByIndex)
{
    PdfDocument doc = openPdf(labelledPdf(5));
    const QList<PdfPage> all = doc.pages();
    ASSERT_EQ(all.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(all[i], doc.page(i)) << i; // the very same handles
    PdfWriteOptions options;
    options.encryption = PdfEncryption::Aes256;
    // The copy is reopened without the password, and its page list must then be empty.
    options.userPassword = options.ownerPassword = QStringLiteral("pw12");
    EXPECT_TRUE(openPdf(doc.writeToData(options).value()).pages().isEmpty()); // locked
    EXPECT_TRUE(PdfDocument::create().pages().isEmpty());
}

TEST_F(WordAndTextTest, PackagePartsHaveTheirExactSizes)
{
    // Exact byte counts, so even a change of white space in these fixed parts shows up.
    EXPECT_EQ(wordContentTypesPart().size(), 434);
    EXPECT_EQ(wordRelationshipsPart().size(), 300);
    const QByteArray empty = wordDocumentPart({});
    // The tag is 8 bytes long, so this is the offset just after it: the text up to and including
    // the tag takes 148 bytes.
    EXPECT_EQ(empty.indexOf("<w:body>") + 8, 148);
    EXPECT_TRUE(empty.endsWith("</w:body>\n</w:document>"));
    // The break is a paragraph of its own between the two pages, with none after the last. The
    // preserve attribute keeps blanks at the ends of a line.
    const QByteArray body = wordDocumentPart({{"A & B"}, {"x<y"}});
    EXPECT_TRUE(body.contains("<w:body><w:p><w:r><w:t xml:space=\"preserve\">A &amp; B</w:t></w:r></w:p>"
                              "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>"
                              "<w:p><w:r><w:t xml:space=\"preserve\">x&lt;y</w:t></w:r></w:p></w:body>"));
}

TEST_F(WordAndTextTest, LinesSplitAtEverySeparatorAndForbiddenCharactersGo)
{
    // Carriage return and line feed each split, so the pair leaves an empty line between a and b,
    // and the final newline leaves one at the end.
    EXPECT_EQ(splitTextLines(QStringLiteral("a\r\nb\n")), (QStringList{"a", "", "b", ""}));
    EXPECT_EQ(splitTextLines(QStringLiteral("a\u2028b\u2029c")), (QStringList{"a", "b", "c"}));
    // No text is still one empty line, not an empty list.
    EXPECT_EQ(splitTextLines(QString()), QStringList{QString()});
    // XML 1.0 forbids these four characters even in escaped form, so they are dropped. Quotes stay
    // as they are, which element content allows.
    EXPECT_EQ(escapeWordText(QStringLiteral("a\u0001b\u0008\u001F\uFFFE'\"<>&")), QStringLiteral("ab'\"&lt;&gt;&amp;"));
    // Beyond U+FFFF, so it is two surrogates in a QString; the pair must survive where a single
    // half does not.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(escapeWordText(emoji + QChar(0xD800)), emoji); // a lone surrogate is dropped
}

TEST_F(WordAndTextTest, WordDocumentReadsBackWithOnePageBreakPerPage)
{
    // Blank pages at both ends show that breaks depend on the number of pages, not on whether they
    // have text.
    PdfDocument doc = pagesWithText({{}, {"Middle & more", "second line"}, {}});
    RecordingRun r;
    ASSERT_TRUE(writeWordDocument(r.run, doc, "Report").ok());
    ASSERT_GE(r.reports.size(), 4u);
    EXPECT_NEAR(r.reports[2], 0.7, 1e-12);
    // The writer returns with progress at 0.85 rather than 1.0; the file has not been published at
    // this point.
    EXPECT_DOUBLE_EQ(r.reports.back(), 0.85);
    const QStringList out = publish(r.run);
    ASSERT_EQ(fileNames(out), QStringList{QStringLiteral("Report.docx")});
    if (hasTool(QStringLiteral("unzip"))) {
        QByteArray listing;
        // Lists bare names in archive order, so the order of the parts is checked as well as their
        // presence.
        EXPECT_EQ(runProgram(QStringLiteral("unzip"), {QStringLiteral("-Z1"), out[0]}, &listing), 0);
        EXPECT_EQ(QString::fromUtf8(listing).split('\n', Qt::SkipEmptyParts),
                  (QStringList{"[Content_Types].xml", "_rels/.rels", "word/document.xml"}));
        QByteArray verbose;
        runProgram(QStringLiteral("unzip"), {QStringLiteral("-v"), out[0]}, &verbose);
        // The method unzip names for an uncompressed entry, once for each of the three parts.
        EXPECT_EQ(verbose.count("Stored"), 3);
    }
    // The Debian interpreter, which the set-up's python3-docx serves.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    if (hasTool(python)) {
        // The TEXT: prefix keeps an empty paragraph from printing an empty line, which the split
        // below would throw away.
        const QString script = QStringLiteral(
            "import sys, docx\n"
            "d = docx.Document(sys.argv[1])\n"
            "for p in d.paragraphs:\n"
            "    print('BREAK' if 'w:br' in p._p.xml else 'TEXT:' + p.text)\n");
        QByteArray read;
        // A missing docx module also ends the script with an error, so an interpreter without it
        // fails the test rather than skipping this part.
        ASSERT_EQ(runProgram(python, {QStringLiteral("-c"), script, out[0]}, &read), 0) << read.toStdString();
        EXPECT_EQ(QString::fromUtf8(read).split('\n', Qt::SkipEmptyParts),
                  (QStringList{"TEXT:", "BREAK", "TEXT:Middle & more", "TEXT:second line", "BREAK", "TEXT:"}));
    }

    // Same name as the file already published: that one is kept and the new one is numbered.
    ToolRun again;
    ASSERT_TRUE(writeWordDocument(again, doc, "Report").ok());
    EXPECT_EQ(fileNames(publish(again)), QStringList{QStringLiteral("Report (2).docx")});

    // The refusal needs all pages to be without text; above, one page with text among blank ones
    // was enough to convert.
    ToolRun scanned;
    auto refused = writeWordDocument(scanned, pagesWithText({{}, {}}), "Scan");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, QStringLiteral("This PDF has no selectable text. For scans, run OCR first."));
}

TEST_F(WordAndTextTest, TextExtractRecognisesOnlyPagesWithLittleText)
{
    const QString long24 = QStringLiteral("abcdefghijklmnopqrstuvwx"); // 24 characters: never recognised
    // One page for each outcome: recognised text that is longer, recognised text that is shorter,
    // enough text of its own, and no text at all.
    PdfDocument doc = pagesWithText({{"Invoice 42"}, {"Invoice 42"}, {long24}, {}});
    QList<int> asked;
    // For page 1 the answer has 5 characters against the page's own 10, so the own text stays. On
    // the blank page 3 the same answer is longer than nothing and is used.
    const PageRecognizer recognizer = [&](const PdfPage& page) -> std::optional<QStringList> {
        asked.append(page.index());
        if (page.index() == 0)
            return QStringList{"Invoice 42", "Total 10.00"};
        return QStringList{"short"}; // not longer than the own text
    };
    RecordingRun r;
    ASSERT_TRUE(writeTextExtract(r.run, doc, "Report", recognizer).ok());
    // Page 2 is missing because its 24 characters are enough, and no page is asked for twice.
    EXPECT_EQ(asked, (QList<int>{0, 1, 3}));
    // One report a page, also for the page that was not recognised.
    EXPECT_EQ(r.reports, (std::vector<double>{0.25, 0.5, 0.75, 1.0}));
    const QStringList out = publish(r.run);
    ASSERT_EQ(fileNames(out), QStringList{QStringLiteral("Report \u2013 text.txt")});
    QFile f(out[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("— Page 1 —\nInvoice 42\nTotal 10.00\n\n— Page 2 —\nInvoice 42\n\n— Page 3 —\n") + long24
                  + QStringLiteral("\n\n— Page 4 —\nshort"));

    ToolRun empty;
    // A recogniser that finds nothing on blank pages leaves no text for the whole document.
    auto refused = writeTextExtract(empty, pagesWithText({{}, {}}), "Scan", [](const PdfPage&) { return std::nullopt; });
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, QStringLiteral("No text could be recognized in this document."));
    EXPECT_TRUE(empty.stagedPaths().isEmpty()); // the sections written so far went with it
}

// The text goes to its file page by page; a run cancelled part-way through
// leaves nothing of it, staged or published.
TEST_F(WordAndTextTest, CancelledTextExtractLeavesNoPartialFile)
{
    PdfDocument doc = openPdf(labelledPdf(4));
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    // The flag is shared between the run and its progress callback. With four pages, progress
    // reaches 0.5 after the second, so the cancellation lands while pages are still to come.
    ToolRun run(ToolRun::Options{QString(), [cancel](double f) { cancel->store(f >= 0.5); }, cancel});
    auto status = writeTextExtract(run, doc, "Report", {});
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), ToolEngineError::cancelled());
    EXPECT_TRUE(run.stagedPaths().isEmpty());
    // A cancelled run must also refuse to publish.
    EXPECT_FALSE(run.publish().ok());
    EXPECT_TRUE(documentsEntries(env).isEmpty());
}

TEST_F(WordAndTextTest, TextFilesBecomeA4Pages)
{
    // Numbered lines let the first and last be found again, and the count below shows that none
    // was lost.
    QByteArray thousand;
    for (int i = 1; i <= 1000; ++i)
        thousand += "Line " + QByteArray::number(i) + " of a text file\n";
    RecordingRun r;
    ASSERT_TRUE(typesetTextToPDF(r.run, writeFile(QStringLiteral("report.final.txt"), thousand), 11).ok());
    ASSERT_FALSE(r.reports.empty());
    EXPECT_DOUBLE_EQ(r.reports.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(r.reports.begin(), r.reports.end()));
    const QStringList out = publish(r.run);
    // Only the last extension is replaced, so the dot inside the name stays.
    ASSERT_EQ(fileNames(out), QStringList{QStringLiteral("report.final.pdf")});
    expectSoundPdf(out[0]);
    PdfDocument doc = openPdfFile(out[0]);
    EXPECT_GT(doc.pageCount(), 10);
    // Progress is reported once for each page made.
    EXPECT_EQ(int(r.reports.size()), doc.pageCount());
    EXPECT_EQ(doc.page(0).mediaBox(), QRectF(0, 0, 595, 842));
    EXPECT_TRUE(doc.page(0).string().startsWith(QStringLiteral("Line 1 of a text file")));
    EXPECT_TRUE(doc.page(doc.pageCount() - 1).string().contains(QStringLiteral("Line 1000")));
    if (hasTool(QStringLiteral("pdftotext"))) {
        QByteArray text;
        EXPECT_EQ(runProgram(QStringLiteral("pdftotext"), {out[0], QStringLiteral("-")}, &text), 0);
        EXPECT_EQ(text.count("of a text "), 1000); // "file" may come out as a ligature
    }
    // Text stays inside the 48-point frame.
    const QRectF first = doc.page(0).characterBounds(0);
    // Half a point of leeway on the frame: left from 47.5, and y up to 842 - 47.5 = 794.5.
    EXPECT_GE(first.left(), 47.5);
    EXPECT_LE(first.top(), 842 - 47.5);

    ToolRun latin;
    // The byte E9 followed by a blank is not valid UTF-8, so the accents come out right only if
    // the file is read as Latin-1.
    ASSERT_TRUE(typesetTextToPDF(latin, writeFile(QStringLiteral("latin.txt"), QByteArray("caf\xE9 cr\xE8me")), 12).ok());
    const QStringList latinOut = publish(latin);
    EXPECT_TRUE(openPdfFile(latinOut.value(0)).page(0).string().startsWith(QString::fromUtf8("café crème")));

    // A file with nothing to lay out, blanks or invisible characters alone,
    // gets the same refusal as one that cannot be read: no blank PDF, and
    // nothing about recognising text.
    const QString refused[] = {
        writeFile(QStringLiteral("blank.txt"), " \n\n \t"),
        writeFile(QStringLiteral("feeds.txt"), "\f\t\f\t\t\f\r\n\v"),
        writeFile(QStringLiteral("empty.txt"), ""),
        writeFile(QStringLiteral("bom.txt"), "\xEF\xBB\xBF \xC2\xA0\n"),
        // U+200B zero-width spaces after a byte order mark.
        writeFile(QStringLiteral("zero-width.txt"), "\xEF\xBB\xBF\xE2\x80\x8B\xE2\x80\x8B\n\xE2\x80\x8B"),
        // Joiners, word joiner, a byte order mark inside, a language tag (beyond U+FFFF).
        writeFile(QStringLiteral("format.txt"), "\xE2\x80\x8C\xE2\x80\x8D \xE2\x81\xA0\xEF\xBB\xBF\xF3\xA0\x80\x81"),
        // Soft hyphens read as Latin-1 (0xAD alone is no UTF-8).
        writeFile(QStringLiteral("soft-hyphens.txt"), "\xAD\xAD \xAD"),
        QDir(env.root()).filePath("missing.txt"),
        env.root(), // a folder
    };
    // A fresh run for each path, so one refusal cannot influence the next.
    for (const QString& path : refused) {
        ToolRun run;
        auto status = typesetTextToPDF(run, path, 12);
        ASSERT_FALSE(status.ok()) << path.toStdString();
        EXPECT_EQ(status.error().text, QStringLiteral("Could not read the text file.")) << path.toStdString();
    }
    // Invisible characters among visible ones, and a visible one beyond U+FFFF, are text.
    const QString accepted[] = {
        writeFile(QStringLiteral("joined.txt"), "\xE2\x80\x8Bword\xE2\x80\x8Bjoined"),
        writeFile(QStringLiteral("symbol.txt"), "\xEF\xBB\xBF\xF0\x9D\x84\x9E"), // U+1D11E musical G clef
    };
    // One visible character is enough for a file to be accepted.
    for (const QString& path : accepted) {
        ToolRun run;
        EXPECT_TRUE(typesetTextToPDF(run, path, 12).ok()) << path.toStdString();
    }
}

// Long paragraphs are laid out a piece at a time: a file with no line breaks
// (minified data, an encoded blob) converts in full and in order instead of
// hanging in one huge layout.
TEST_F(WordAndTextTest, LongParagraphsAreTypesetWholeAndInOrder)
{
    struct Case {
        const char* name;
        QByteArray unit; // repeated to 5 MB
    };
    const Case cases[] = {
        {"blob", "QmFzZTY0IGJsb2IgZGF0YSB3aXRob3V0IGFueSBicmVha3M="},
        {"words", "word "},
    };
    for (const Case& c : cases) {
        QByteArray text;
        // The spare 64 bytes take the overshoot of the last unit and the end mark, so the buffer
        // need not grow.
        text.reserve(5 * 1024 * 1024 + 64);
        // The marks at both ends make the start and end of the text unlike the repeated middle.
        text += "BEGIN-";
        while (text.size() < 5 * 1024 * 1024)
            text += c.unit;
        text += "-END";
        RecordingRun r;
        ASSERT_TRUE(typesetTextToPDF(r.run, writeFile(QString::fromLatin1(c.name) + ".txt", text), 11).ok()) << c.name;
        EXPECT_DOUBLE_EQ(r.reports.back(), 1.0) << c.name;
        EXPECT_TRUE(std::is_sorted(r.reports.begin(), r.reports.end())) << c.name;
        const QStringList out = publish(r.run);
        ASSERT_EQ(out.size(), 1) << c.name;
        PdfDocument doc = openPdfFile(out[0]);
        // Every page is full but the last: at least the characters of the
        // file spread over pages that each hold a few thousand.
        EXPECT_GT(doc.pageCount(), 500) << c.name;
        // Laying text out in pieces must not add reports: there is still one a page, not one a
        // piece.
        EXPECT_EQ(int(r.reports.size()), doc.pageCount()) << c.name;
        // All the text is there once, in order: nothing repeated or lost at
        // the seams between pieces (white space aside, which lines absorb).
        const auto squeezed = [](const QString& t) {
            QString kept;
            kept.reserve(t.size());
            for (QChar ch : t)
                if (!ch.isSpace())
                    kept.append(ch);
            return kept;
        };
        // White space goes from both sides before comparing, because a line break on the page may
        // stand where the file has a blank or nothing.
        QString shown;
        for (int i = 0; i < doc.pageCount(); ++i)
            shown += squeezed(doc.page(i).string());
        // Compared as a plain condition, so that a failure does not print two strings of about
        // five million characters.
        EXPECT_TRUE(shown == squeezed(QString::fromLatin1(text))) << c.name;
    }
}

} // namespace
} // namespace davu::test
