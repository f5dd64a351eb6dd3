// The names and messages of the share and export commands.
#include "editor/ExportTexts.h"

#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace davu;

TEST(ExportTextsTest, CopySavedMessageSaysSameFolderOnlyWhenItIs)
{
    test::TempEnvironment env;
    const QString work = env.root() + QStringLiteral("/work");
    // The folders are really made because the link case cannot be settled by comparing path
    // strings. The documents and copies are never created, so the message has to depend on their
    // folders alone.
    QDir().mkpath(work);
    QDir().mkpath(env.root() + QStringLiteral("/Archive"));
    // The first argument is the target and the second the link, so shortcut leads to work.
    QFile::link(work, env.root() + QStringLiteral("/shortcut"));
    const QString document = work + QStringLiteral("/Report.pdf");
    const QString same = QStringLiteral("A copy has been saved to the same folder.");
    // The path with ".." and the one through the link both end in work and count as the same
    // folder. Without a document path there is nothing to compare, so the folder is named instead.
    const struct {
        const char* name;
        QString documentPath;
        QString copyPath;
        QString message;
    } cases[] = {
        {"next to the document", document, work + QStringLiteral("/Report (1).pdf"), same},
        {"the same folder written another way", document, env.root() + QStringLiteral("/Archive/../work/Copy.pdf"), same},
        {"the same folder through a link", document, env.root() + QStringLiteral("/shortcut/Copy.pdf"), same},
        {"another folder", document, env.root() + QStringLiteral("/Archive/Report.pdf"),
         QStringLiteral("A copy has been saved to the folder “Archive”.")},
        {"a document without a file", QString(), work + QStringLiteral("/Untitled.pdf"),
         QStringLiteral("A copy has been saved to the folder “work”.")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportTexts::copySavedMessage(c.documentPath, c.copyPath), c.message) << c.name;
}

TEST(ExportTextsTest, CopiesAreNamedAfterTheDocument)
{
    // Only the last suffix is dropped, so notes.v2.pdf keeps its ".v2", and a name without a
    // suffix is used whole. An empty path falls back to Untitled for sharing but to Document for
    // the other two names.
    const struct {
        QString documentPath;
        QString share;
        QString flattened;
        QString base;
    } cases[] = {
        {QStringLiteral("/d/Report.pdf"), QStringLiteral("Report.pdf"), QStringLiteral("Report – flattened.pdf"),
         QStringLiteral("Report")},
        {QStringLiteral("/d/notes.v2.pdf"), QStringLiteral("notes.v2.pdf"), QStringLiteral("notes.v2 – flattened.pdf"),
         QStringLiteral("notes.v2")},
        {QStringLiteral("/d/notes"), QStringLiteral("notes"), QStringLiteral("notes – flattened.pdf"), QStringLiteral("notes")},
        {QString(), QStringLiteral("Untitled.pdf"), QStringLiteral("Document – flattened.pdf"), QStringLiteral("Document")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExportTexts::shareFileName(c.documentPath), c.share) << c.documentPath.toStdString();
        EXPECT_EQ(ExportTexts::flattenedFileName(c.documentPath), c.flattened) << c.documentPath.toStdString();
        EXPECT_EQ(ExportTexts::documentBaseName(c.documentPath), c.base) << c.documentPath.toStdString();
    }
}

TEST(ExportTextsTest, ReduceResultCountsWholePercentsSmaller)
{
    // The share is cut to whole percents: 5 of 1000 is 0.5 and gives 0, and 1.3 of 2.4 million is
    // 54.2 and gives 54. A file that grew gives a negative number, and a size of 0 before gives 0
    // instead of a division by zero.
    const struct {
        qint64 before, after;
        int percent;
    } cases[] = {{1000, 990, 1}, {1000, 995, 0}, {1000, 1500, -50}, {0, 10, 0}, {2'400'000, 1'100'000, 54}};
    for (const auto& c : cases)
        EXPECT_EQ(ExportTexts::percentSmaller(c.before, c.after), c.percent) << c.before << " " << c.after;
    // Sizes use decimal units, so 2,400,000 bytes read as 2.4 MB. Passing true adds the second
    // line about the password.
    EXPECT_EQ(ExportTexts::reduceResultDetail(2'400'000, 1'100'000, true),
              QStringLiteral("2.4 MB → 1.1 MB (54% smaller)\nKept the original file's password"));
    EXPECT_EQ(ExportTexts::sizeText(0), QStringLiteral("—"));
}
