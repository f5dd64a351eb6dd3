/*
 * Checks how a list of picked files is turned into opened documents when some are locked, damaged
 * or absent. Fixtures are written once, then each table row passes its paths to unlockToolInputs
 * with two callbacks, one answering password prompts from the row and one gathering error
 * messages. The rows separate two outcomes: a locked file that stays locked is skipped and the
 * loop goes on, while a file that cannot be opened at all ends the loop and is reported as the
 * unopened path.
 */
#include "doctools_ui/ToolInputUnlocking.h"

#include "DoctoolsTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

namespace davu::test {
namespace {

// Returns the full path, which the test uses both as an input and as the key for looking up the
// prompt's answer.
QString writeUnlockFixture(const QDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// One page, with the same password set for user and owner. The prefix goes into the page label, so
// the fixtures differ in content.
QByteArray lockedFixture(const QString& prefix, const QString& password)
{
    PdfWriteOptions options;
    options.encryption = PdfEncryption::Aes256;
    options.userPassword = options.ownerPassword = password;
    return openPdf(labelledPdf(1, {612, 792}, 0, prefix)).writeToData(options).value();
}

TEST(ToolInputUnlockingTest, FilesAreOpenedInOrderAndLockedOnesAskOnce)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    const QString a = writeUnlockFixture(dir, "a.pdf", labelledPdf(1, {612, 792}, 0, "A"));
    const QString b = writeUnlockFixture(dir, "b.pdf", lockedFixture("B", "pw-b"));
    const QString c = writeUnlockFixture(dir, "c.pdf", labelledPdf(1, {612, 792}, 0, "C"));
    // The password has a blank at each end, so the two rows using this file can tell whether the
    // typed text is passed on unchanged.
    const QString d = writeUnlockFixture(dir, "d.pdf", lockedFixture("D", " spaced "));
    const QString junk = writeUnlockFixture(dir, "junk.pdf", "not a pdf at all");

    struct Case {
        const char* name;
        QStringList paths;
        QMap<QString, std::optional<QString>> answers; // per locked file; missing: cancel
        QStringList collected;                          // file names
        QList<std::optional<QString>> passwords;
        QStringList errors;
        // The full path of the file that ended the loop, unlike the skipped names; empty when the
        // list was worked through.
        std::optional<QString> unopened;
        int prompts;
        QStringList skipped; // file names
    };
    // Expected for a lone unopenable file, and also for a wrong password even when several files
    // were picked.
    const QString cannotOpen = QStringLiteral("Could not open this PDF file.");
    // Among several files the one that stops the loop is named.
    const auto named = [](const char* name) {
        return QStringLiteral("Could not open \"%1\" as a PDF file. Nothing was made.").arg(QLatin1String(name));
    };
    // In the row with a, junk and b, the loop ends at junk: a stays collected, and b is not asked
    // for despite its prepared answer, hence 0 prompts. A wrong password still counts as 1 prompt,
    // since there is no second try.
    const Case cases[] = {
        {"right password", {a, b, c}, {{b, QStringLiteral("pw-b")}}, {"a.pdf", "b.pdf", "c.pdf"},
         {std::nullopt, QStringLiteral("pw-b"), std::nullopt}, {}, std::nullopt, 1, {}},
        {"cancelled prompt skips", {a, b, c}, {}, {"a.pdf", "c.pdf"}, {std::nullopt, std::nullopt}, {}, std::nullopt,
         1, {"b.pdf"}},
        {"wrong password skips with an error", {b, c}, {{b, QStringLiteral("nope")}}, {"c.pdf"}, {std::nullopt},
         {cannotOpen}, std::nullopt, 1, {"b.pdf"}},
        {"password taken untrimmed", {d}, {{d, QStringLiteral(" spaced ")}}, {"d.pdf"}, {QStringLiteral(" spaced ")},
         {}, std::nullopt, 1, {}},
        {"trimmed password fails", {d}, {{d, QStringLiteral("spaced")}}, {}, {}, {cannotOpen}, std::nullopt, 1,
         {"d.pdf"}},
        {"unopenable stops the loop", {a, junk, b}, {{b, QStringLiteral("pw-b")}}, {"a.pdf"}, {std::nullopt},
         {named("junk.pdf")}, junk, 0, {}},
        {"missing file stops the loop", {dir.filePath("gone.pdf"), a}, {}, {}, {}, {named("gone.pdf")},
         dir.filePath("gone.pdf"), 0, {}},
        {"a single unopenable file", {junk}, {}, {}, {}, {cannotOpen}, junk, 0, {}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        int prompts = 0;
        QStringList errors;
        const ToolInputs result = unlockToolInputs(
            t.paths,
            [&](const QString& path) -> std::optional<QString> {
                ++prompts;
                // A path without an entry gives std::nullopt, which plays the part of a cancelled
                // prompt; a wrong password is an engaged value.
                return t.answers.value(path, std::nullopt);
            },
            [&](const QString& message) { errors << message; });
        QStringList names;
        QList<std::optional<QString>> passwords;
        for (const ToolInput& input : result.inputs) {
            names << QFileInfo(input.path).fileName();
            passwords << input.password;
            // Holds for the encrypted inputs too: a collected document has already been unlocked,
            // and its password is carried beside it.
            EXPECT_FALSE(input.document.isLocked());
        }
        EXPECT_EQ(names, t.collected);
        EXPECT_EQ(passwords, t.passwords);
        EXPECT_EQ(errors, t.errors);
        EXPECT_EQ(result.unopenedPath, t.unopened);
        QStringList skipped;
        for (const QString& path : result.skippedPaths)
            skipped << QFileInfo(path).fileName();
        EXPECT_EQ(skipped, t.skipped);
        // Counts calls across the whole list, so asking twice for one file would show up here.
        EXPECT_EQ(prompts, t.prompts);
    }
}

} // namespace
} // namespace davu::test
