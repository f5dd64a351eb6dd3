/*
 * Drives the tools that take several files, merge, alternate and mix, and ZIP packing, through the
 * whole flow a user sees. Each case sets up a router with its own output folder and a scripted
 * user, who is attached to it and loaded with picks, passwords and sheet answers before the tool
 * starts. What the user was shown and what was written are then compared with a table. The central
 * questions are which password and protection the result gets, which files are left out, and how
 * the result is named.
 */
#include "ScriptedToolUser.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

namespace davu::test {
namespace {

// Writes a PDF of pages labelled prefix1 … prefixN, locked when a password is given.
QString writeMultiFileInput(const QDir& dir, const char* name, int pages, const QString& prefix,
                            const QString& password = {})
{
    // Page labels let a test tell later which input a page of the result came from, and in which
    // order.
    QByteArray bytes = labelledPdf(pages, {612, 792}, 0, prefix);
    if (!password.isEmpty()) {
        // User and owner password are the same here, which is enough to make a prompt appear.
        // Tests that must tell the two apart use inputs locked by qpdf.
        PdfWriteOptions options;
        options.encryption = PdfEncryption::Aes256;
        options.userPassword = options.ownerPassword = password;
        bytes = openPdf(bytes).writeToData(options).value();
    }
    const QString path = dir.filePath(QString::fromLatin1(name));
    // Opening for writing empties an existing file, so a name may be used again, as the helper
    // below does with unlocked.pdf.
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// The protections qpdf gives the inputs: user and owner passwords apart,
// and an owner's restrictions.
enum class InputLock { R4, R6ObjectStreams, OwnerRestricted };
// The two passwords differ so that qpdf can say which one matched; with equal ones a lost owner
// password would go unnoticed.
constexpr const char* inputUserPassword = "user-pw";
constexpr const char* inputOwnerPassword = "owner-pw";

// A one-page input labelled `name`, written as `name`.pdf and protected by qpdf.
QString lockedWithQpdf(const QDir& dir, const char* name, InputLock lock)
{
    const QString plain = writeMultiFileInput(dir, "unlocked.pdf", 1, QString::fromLatin1(name));
    const QString path = dir.filePath(QString::fromLatin1(name) + ".pdf");
    // An empty user password lets anyone open the file, so it causes no prompt and carries nothing
    // but the owner's restrictions.
    const QString user = lock == InputLock::OwnerRestricted ? QString() : QString::fromLatin1(inputUserPassword);
    // qpdf reads the two passwords by position, user first, then the key length and its options,
    // up to a closing "--". Input and output paths come after that.
    QStringList args{QStringLiteral("--encrypt"), user, QString::fromLatin1(inputOwnerPassword)};
    switch (lock) {
    // With 128 bits it is the AES option that leads to revision 4; without it qpdf would choose an
    // older revision. A key length of 256 gives revision 6.
    case InputLock::R4: args << "128" << "--use-aes=y" << "--print=low" << "--modify=form"; break;
    // Object streams are a general option, not one of encryption, so it has to stand before
    // --encrypt and is put at the front of the list.
    case InputLock::R6ObjectStreams: args.prepend("--object-streams=generate"); args << "256" << "--extract=n"; break;
    case InputLock::OwnerRestricted: args << "256" << "--print=none" << "--modify=none"; break;
    }
    args << "--" << plain << path;
    // qpdf returns 3 for mere warnings, so asking for 0 also demands that the input was written
    // without any.
    EXPECT_EQ(runProgram(QStringLiteral("qpdf"), args), 0);
    return path;
}

// `qpdf --show-encryption` opened with `password`, without the line saying
// which password that was; empty when qpdf fails.
QByteArray shownProtection(const QString& path, const QString& password)
{
    QByteArray out;
    // A failed call gives an empty array, and two failures would compare equal. Callers therefore
    // have to make sure that the expected side is not empty.
    if (runProgram(QStringLiteral("qpdf"), {"--show-encryption", "--password=" + password, path}, &out) != 0)
        return {};
    QList<QByteArray> lines = out.split('\n');
    lines.removeIf([](const QByteArray& line) { return line.startsWith("Supplied password"); });
    return lines.join('\n');
}

// The confirmation is passed separately so that a case can type two passwords that differ.
ResultPasswordAnswer lockWith(const QString& password, const QString& confirmation)
{
    return {ResultPasswordAnswer::Choice::lock, password, confirmation};
}

// Members are initialised in the order they are declared: dir needs the path of tmp, and out needs
// dir. The value of out is a prefix to which the tests add a number, and the temporary folder goes
// away with the fixture.
struct MultiFileFixture : ::testing::Test {
    QTemporaryDir tmp;
    QDir dir{tmp.path()};
    QWidget page;
    QString out = dir.filePath("out");
};

TEST_F(MultiFileFixture, TheResultPasswordFollowsTheInputsPasswords)
{
    const QString open = writeMultiFileInput(dir, "A.pdf", 2, "A");
    const QString lockedOne = writeMultiFileInput(dir, "B.pdf", 1, "B", "one1");
    const QString lockedOneToo = writeMultiFileInput(dir, "C.pdf", 1, "C", "one1");
    const QString lockedTwo = writeMultiFileInput(dir, "D.pdf", 1, "D", "two2");
    // Typed passwords are looked up by file name. A.pdf is missing because it is not locked.
    const QMap<QString, std::optional<QString>> passwords = {
        {"B.pdf", QStringLiteral("one1")}, {"C.pdf", QStringLiteral("one1")}, {"D.pdf", QStringLiteral("two2")}};

    struct Case {
        const char* name;
        QStringList inputs;
        std::vector<ResultPasswordAnswer> answers;
        QStringList promptErrors; // one per prompt shown
        // An empty string is a different case from none: the tool runs and its result opens
        // without a password.
        std::optional<QString> outputPassword; // none: no run
        const char* lastLine;
    };
    // A prompt shows the complaint about the answer before it, so the first error is empty. In the
    // longest case "abc" is too short, "abcd" and "abce" differ, and the third answer has four
    // characters and is taken. Three times e with a combining accent is six code units but three
    // visible characters, so it is refused. The scripted user cancels once no answers are left.
    const Case cases[] = {
        {"none locked", {open, open}, {}, {}, QString(), "Saved \"A \u2013 merged.pdf\" to your Documents folder."},
        {"one locked keeps it", {open, lockedOne}, {}, {}, QStringLiteral("one1"), "Kept the original file's password"},
        {"one shared password, no prompt", {lockedOne, lockedOneToo}, {}, {}, QStringLiteral("one1"),
         "Kept the original file's password"},
        {"different passwords, no password chosen", {lockedOne, lockedTwo}, {{ResultPasswordAnswer::Choice::noPassword}},
         {""}, QString(), "Saved \"B \u2013 merged.pdf\" to your Documents folder."},
        {"different passwords, asked until usable", {lockedOne, lockedTwo},
         {lockWith("abc", "abc"), lockWith("abcd", "abce"), lockWith("\u00e9t\u00e9s", "\u00e9t\u00e9s")},
         {"", "The password needs at least 4 characters.", "The passwords don't match."}, QStringLiteral("\u00e9t\u00e9s"),
         "Locked with the new password"},
        {"three characters as the user sees them are too short", {lockedOne, lockedTwo},
         {lockWith("e\u0301e\u0301e\u0301", "e\u0301e\u0301e\u0301")}, {"", "The password needs at least 4 characters."},
         std::nullopt, ""},
        {"different passwords, cancelled", {lockedOne, lockedTwo}, {}, {""}, std::nullopt, ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolsRouter router(&page);
        // A folder per case keeps the result name free of earlier output and lets the cancelled
        // cases check that nothing was written.
        router.outputFolder = out + QString::number(++index);
        ScriptedToolUser user;
        user.attach(router);
        user.picks.push_back(c.inputs);
        user.passwords = passwords;
        user.sheets.push_back(ToolOptionValues());
        user.resultAnswers.assign(c.answers.begin(), c.answers.end());
        user.use(router, QStringLiteral("merge"));
        // Complaints about a new password appear inside the prompt and are collected apart, so
        // this list stays empty even where answers were refused.
        EXPECT_TRUE(user.errors.isEmpty()) << user.errors.join(' ').toStdString();
        EXPECT_EQ(user.resultPromptErrors, c.promptErrors);
        if (!c.outputPassword) {
            EXPECT_FALSE(user.report);
            // The folder may have been created before the user cancelled, but it must hold no
            // file.
            EXPECT_FALSE(QDir(router.outputFolder).exists() && !QDir(router.outputFolder).isEmpty());
            continue;
        }
        ASSERT_TRUE(user.report);
        ASSERT_EQ(user.outputs.size(), 1);
        // Just the end of the report is compared, because the sentence about the password comes
        // after the one about the saved file.
        EXPECT_TRUE(user.report->text.endsWith(QString::fromUtf8(c.lastLine))) << user.report->text.toStdString();
        // This is checked apart from opening the file, since an unlocked result could otherwise
        // pass unnoticed when a password is supplied.
        EXPECT_EQ(requiresPassword(user.outputs.front()), !c.outputPassword->isEmpty());
        const PdfDocument merged = openPdfFile(user.outputs.front(), *c.outputPassword);
        // A has two pages, every other input one.
        EXPECT_EQ(merged.pageCount(), int(c.inputs.size() + c.inputs.count(open)));
        expectSoundPdf(user.outputs.front(), *c.outputPassword);
    }
}

// A result whose inputs share one password (or have none) takes over the
// protection of an input exactly: its revision, permissions and owner
// password, not the typed password as user and owner password.
TEST_F(MultiFileFixture, TheResultKeepsTheProtectionOfAnInputExactly)
{
    // These inputs can be made by qpdf alone, so without it the test is skipped and does not count
    // as failed.
    if (!hasTool(QStringLiteral("qpdf")))
        GTEST_SKIP() << "qpdf is not installed";
    const QString plain = writeMultiFileInput(dir, "Plain.pdf", 1, "P");
    const QString r4 = lockedWithQpdf(dir, "R4", InputLock::R4);
    const QString r6 = lockedWithQpdf(dir, "R6", InputLock::R6ObjectStreams);
    const QString restricted = lockedWithQpdf(dir, "Restricted", InputLock::OwnerRestricted);
    const QString typed = QString::fromLatin1(inputUserPassword);
    const QString owner = QString::fromLatin1(inputOwnerPassword);

    struct Case {
        const char* name;
        const char* tool;
        QStringList inputs;
        QString carriedFrom;
        QString password; // what opens the result
    };
    // The protection comes from the first input that the shared password opens: r6 in the second
    // case, although r4 follows. An input with restrictions alone is used just when no input
    // needed a password, so in the last case r4 wins even though the restricted file was picked
    // first.
    const Case cases[] = {
        {"one protected input", "merge", {plain, r4}, r4, typed},
        {"the first of two the password opens", "alternateMix", {r6, plain, r4}, r6, typed},
        {"an owner's restrictions without a password", "merge", {plain, restricted}, restricted, QString()},
        {"the password's input before restrictions alone", "merge", {restricted, plain, r4}, r4, typed},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolsRouter router(&page);
        router.outputFolder = out + QStringLiteral("-kept") + QString::number(++index);
        ScriptedToolUser user;
        user.attach(router);
        user.picks.push_back(c.inputs);
        // The restricted input has no entry, as it opens with the empty user password and must not
        // lead to a question.
        user.passwords = {{"R4.pdf", typed}, {"R6.pdf", typed}};
        user.sheets.push_back(ToolOptionValues());
        user.use(router, QString::fromLatin1(c.tool));
        EXPECT_TRUE(user.errors.isEmpty()) << user.errors.join(' ').toStdString();
        ASSERT_TRUE(user.report);
        ASSERT_EQ(user.outputs.size(), 1);
        const QString output = user.outputs.front();
        // The report speaks of a kept password when one was typed; carried restrictions alone are
        // not announced as such.
        EXPECT_EQ(user.report->text.endsWith(QStringLiteral("Kept the original file's password")), !c.password.isEmpty());
        // The expected text is read from the input itself, so the comparison covers revision,
        // permissions and methods in one go and does not depend on how the installed qpdf words
        // them.
        const QByteArray expected = shownProtection(c.carriedFrom, c.password);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(shownProtection(output, c.password), expected);
        QByteArray asOwner;
        // The owner password was never typed, yet it has to work on the result. Had the tool
        // locked the file anew with the typed password, qpdf would refuse this call.
        EXPECT_EQ(runProgram(QStringLiteral("qpdf"), {"--show-encryption", "--password=" + owner, output}, &asOwner), 0);
        EXPECT_TRUE(asOwner.contains("Supplied password is owner password")) << asOwner.toStdString();
        // The inputs have one page each, so the page count equals the number of inputs.
        EXPECT_EQ(openPdfFile(output, c.password).pageCount(), int(c.inputs.size()));
        expectSoundPdf(output, c.password);
    }
}

TEST_F(MultiFileFixture, FilesLeftOutAreNamedAndAnUnopenableFileStopsTheTool)
{
    const QString a = writeMultiFileInput(dir, "First.pdf", 3, "A");
    const QString b = writeMultiFileInput(dir, "Second.pdf", 1, "B", "pw-b");
    const QString c = writeMultiFileInput(dir, "Third.pdf", 1, "C");
    const QString junk = dir.filePath("Broken.pdf");
    {
        // The inner block ends the life of the QFile, which closes it and writes its bytes out
        // before a tool reads the path.
        QFile file(junk);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a pdf");
    }
    struct Case {
        const char* name;
        const char* tool;
        QStringList inputs;
        std::deque<std::optional<QString>> secondPasswords; // one per prompt; none left: cancel
        QStringList errors;
        QStringList listed;   // the sheet's file list (names); empty: no sheet
        QString leftOutLine;  // the sheet's info line, when files were left out
        QStringList pages;    // of the result
        const char* output;
        QString outputPassword = {};
    };
    // Mixing takes one page from each file in turn and goes on with those that have pages left:
    // B1, A1, C1, then A2, A3. The result is named after the first file that is really used, so
    // with Second.pdf left out it becomes First. The minimum of two files is checked after the
    // prompts too, which is why First.pdf with a cancelled Second.pdf ends in an error.
    const Case cases[] = {
        {"all in", "merge", {a, b, c}, {QStringLiteral("pw-b")}, {}, {"First.pdf", "Second.pdf", "Third.pdf"}, {},
         {"A1", "A2", "A3", "B1", "C1"}, "First \u2013 merged.pdf", QStringLiteral("pw-b")},
        {"the order picked is kept", "merge", {c, a}, {}, {}, {"Third.pdf", "First.pdf"}, {}, {"C1", "A1", "A2", "A3"},
         "Third \u2013 merged.pdf"},
        {"a cancelled prompt leaves the file out and says so", "merge", {a, b, c}, {}, {},
         {"First.pdf", "Third.pdf"}, "Left out, not unlocked: Second.pdf", {"A1", "A2", "A3", "C1"},
         "First \u2013 merged.pdf"},
        {"a wrong password is said and asked for again", "alternateMix", {b, a, c},
         {QStringLiteral("nope"), QStringLiteral("pw-b")}, {"Incorrect password. Please try again."},
         {"Second.pdf", "First.pdf", "Third.pdf"}, {}, {"B1", "A1", "C1", "A2", "A3"}, "Second \u2013 mixed.pdf",
         QStringLiteral("pw-b")},
        {"a file left out after a wrong password does not name the result", "alternateMix", {b, a, c},
         {QStringLiteral("nope")}, {"Incorrect password. Please try again."}, {"First.pdf", "Third.pdf"},
         "Left out, not unlocked: Second.pdf", {"A1", "C1", "A2", "A3"}, "First \u2013 mixed.pdf"},
        {"an unopenable file stops the tool and is named", "merge", {a, junk, c}, {},
         {"Could not open \"Broken.pdf\" as a PDF file. Nothing was made."}, {}, {}, {}, nullptr},
        {"one file is not enough", "alternateMix", {a}, {}, {"Pick at least 2 PDF files."}, {}, {}, {}, nullptr},
        {"one file left is not enough", "merge", {a, b}, {}, {"Pick at least 2 PDF files."}, {}, {}, {}, nullptr},
    };
    int index = 0;
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        ToolsRouter router(&page);
        router.outputFolder = out + QString::number(++index);
        ScriptedToolUser user;
        user.attach(router);
        user.picks.push_back(t.inputs);
        // The answers are stored for each case, even where Second.pdf is not picked; they are used
        // up only when its prompt appears.
        user.passwordAnswers.insert(QStringLiteral("Second.pdf"), t.secondPasswords);
        user.sheets.push_back(ToolOptionValues());
        user.use(router, QString::fromLatin1(t.tool));
        EXPECT_EQ(user.errors, t.errors);
        // An empty list marks the cases that stop before the options sheet. Leaving here also
        // keeps their null output name from being read.
        if (t.listed.isEmpty()) {
            EXPECT_TRUE(user.shownSheets.isEmpty());
            EXPECT_FALSE(user.report);
            continue;
        }
        ASSERT_EQ(user.shownSheets.size(), 1);
        const std::vector<ToolOptionRow>& rows = user.shownSheets.front().rows;
        ASSERT_GE(rows.size(), 1u);
        EXPECT_EQ(rows[0].kind, ToolOptionRow::Kind::fileList);
        EXPECT_EQ(rows[0].title, QStringLiteral("Processing order:"));
        EXPECT_EQ(fileNames(rows[0].files), t.listed);
        // The line about files left out is the second row. When none were left out, a second row
        // may be absent or have no text, and both compare equal to the empty string.
        EXPECT_EQ(rows.size() > 1 ? rows[1].text : QString(), t.leftOutLine);
        EXPECT_EQ(user.shownSheets.front().actionTitle,
                  QString::fromLatin1(t.tool) == QLatin1String("merge") ? QStringLiteral("Merge PDF")
                                                                        : QStringLiteral("Alternate & mix"));
        ASSERT_TRUE(user.report);
        ASSERT_EQ(user.outputs.size(), 1);
        EXPECT_EQ(QFileInfo(user.outputs.front()).fileName(), QString::fromUtf8(t.output));
        // The labels prove both the source and the order of the pages, which a page count could
        // not.
        EXPECT_EQ(pageTexts(openPdfFile(user.outputs.front(), t.outputPassword)), t.pages);
        expectSoundPdf(user.outputs.front(), t.outputPassword);
    }
}

TEST_F(MultiFileFixture, ZipPacksTheChosenFilesAsTheyAre)
{
    const QString a = writeMultiFileInput(dir, "Alpha.pdf", 1, "A", "secret");
    const QString b = writeMultiFileInput(dir, "Beta.pdf", 1, "B");
    struct Case {
        QStringList inputs;
        const char* info;
        const char* output;
    };
    // The archive is named after the first file, with the number of further ones added: three
    // picks give Alpha +2. Beta.pdf is picked twice on purpose, as a file chosen twice is counted
    // and packed twice.
    const Case cases[] = {
        {{a}, "Packs 1 PDF files into one ZIP archive.", "Alpha.zip"},
        {{a, b, b}, "Packs 3 PDF files into one ZIP archive.", "Alpha +2.zip"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        ToolsRouter router(&page);
        router.outputFolder = out + QString::number(++index);
        ScriptedToolUser user;
        user.attach(router);
        user.picks.push_back(c.inputs);
        user.sheets.push_back(ToolOptionValues());
        user.use(router, QStringLiteral("pdfsToZip"));
        EXPECT_TRUE(user.prompts.isEmpty()); // locked files are packed locked, unasked
        ASSERT_EQ(user.shownSheets.size(), 1);
        // This sheet begins with the sentence and lists the files second, the reverse of the merge
        // sheet, where the list comes first.
        const std::vector<ToolOptionRow>& rows = user.shownSheets.front().rows;
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].text, QString::fromUtf8(c.info));
        EXPECT_EQ(fileNames(rows[1].files), fileNames(c.inputs));
        ASSERT_TRUE(user.report);
        // An archive is not a PDF, so the report must not offer to open it in the editor.
        EXPECT_FALSE(user.report->offersOpenInEditor);
        ASSERT_EQ(user.outputs.size(), 1);
        EXPECT_EQ(QFileInfo(user.outputs.front()).fileName(), QString::fromUtf8(c.output));
        // Without unzip just this check is dropped and the rest of the test still counts.
        if (hasTool(QStringLiteral("unzip"))) {
            QByteArray listing;
            // The option -Z1 prints one entry name per line. The last line break would add an
            // empty part, which is skipped, so the number of parts is the number of entries.
            EXPECT_EQ(runProgram(QStringLiteral("unzip"), {QStringLiteral("-Z1"), user.outputs.front()}, &listing), 0);
            EXPECT_EQ(QString::fromUtf8(listing).split('\n', Qt::SkipEmptyParts).size(), c.inputs.size());
        }
    }
}

} // namespace
} // namespace davu::test
