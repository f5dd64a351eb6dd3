/*
 * Checks how the facts of a finished run become the report's title, text and editor button. Small
 * files of known sizes are written to a temporary folder, and each set of facts is passed to
 * ToolResultReport::make and compared with the whole expected text. The line with the sizes is
 * checked apart, by its shape and ending, because the locale decides how byte counts are written.
 * The percentage rule is then tested alone on plain numbers.
 */
#include "doctools_ui/ToolResultReport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace davu::test {
namespace {

// Only the name and the size matter to the report, so a .docx or .ZIP here is just a run of the
// letter x.
QString writeResultFixture(const QDir& dir, const QString& name, qint64 bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(bytes, 'x'));
    return path;
}

TEST(ToolResultReportTest, LinesAndEditorButtonFollowTheOutputs)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    // The sizes 400 and 2000 lie on either side of the 1000 bytes used below as the size before.
    const QString small = writeResultFixture(dir, "report – Compressed.pdf", 400);
    const QString big = writeResultFixture(dir, "big.pdf", 2000);
    const QString word = writeResultFixture(dir, "report.docx", 10);
    const QString zip = writeResultFixture(dir, "bundle.ZIP", 10);
    const QString upper = writeResultFixture(dir, "scan.PDF", 10);
    // This file is not created, so its size cannot be read.
    const QString missing = dir.filePath("gone.pdf");

    struct Case {
        const char* name;
        // The facts are given in this order: output paths, size before, whether the output is
        // protected, whether its password is new, whether an editor is wired, and extra lines for
        // the end of the text.
        ToolResultFacts facts;
        QString text;
        bool offersEditor;
    };
    // The editor is offered for a single output whose extension is pdf in either case, and only
    // when one is wired. The size line is left out when there are several outputs, when the size
    // before is absent or 0, and when the output cannot be read. That last case still offers the
    // editor, since the name alone decides it.
    const Case cases[] = {
        {"one pdf", {{small}, std::nullopt, false, false, true},
         QStringLiteral("Saved \"report – Compressed.pdf\" to your Documents folder."), true},
        {"no editor wired", {{small}, std::nullopt, false, false, false},
         QStringLiteral("Saved \"report – Compressed.pdf\" to your Documents folder."), false},
        {"upper-case extension", {{upper}, std::nullopt, false, false, true},
         QStringLiteral("Saved \"scan.PDF\" to your Documents folder."), true},
        {"word output", {{word}, std::nullopt, false, false, true},
         QStringLiteral("Saved \"report.docx\" to your Documents folder."), false},
        {"zip output", {{zip}, std::nullopt, false, false, true},
         QStringLiteral("Saved \"bundle.ZIP\" to your Documents folder."), false},
        {"three outputs", {{small, big, word}, qint64(5000), true, false, true},
         QStringLiteral("Saved 3 files to your Documents folder.\nKept the original file's password"), false},
        {"unreadable size before", {{small}, qint64(0), false, false, true},
         QStringLiteral("Saved \"report – Compressed.pdf\" to your Documents folder."), true},
        {"unreadable output", {{missing}, qint64(1000), false, false, true},
         QStringLiteral("Saved \"gone.pdf\" to your Documents folder."), true},
        {"kept password", {{small}, std::nullopt, true, false, true},
         QStringLiteral("Saved \"report – Compressed.pdf\" to your Documents folder.\nKept the original file's password"),
         true},
        {"new password", {{small, big}, std::nullopt, true, true, true},
         QStringLiteral("Saved 2 files to your Documents folder.\nLocked with the new password"), false},
        {"inputs left out", {{small}, std::nullopt, true, false, true, {QStringLiteral("Left out, could not be read: a.png, b.heic")}},
         QStringLiteral("Saved \"report – Compressed.pdf\" to your Documents folder.\nKept the original file's password\n"
                        "Left out, could not be read: a.png, b.heic"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto report = ToolResultReport::make(c.facts);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->title, QStringLiteral("Done"));
        EXPECT_EQ(report->text, c.text);
        EXPECT_EQ(report->offersOpenInEditor, c.offersEditor);
    }
    // Without outputs there is nothing to report, so make gives an empty result.
    EXPECT_FALSE(ToolResultReport::make({}));

    // The size line: the two sizes in the locale's byte-count form, then the percentage.
    struct SizeCase {
        QString output;
        const char* ending;
    };
    // The small file gives (1000 - 400) * 100 / 1000 = 60. The big one grew from 1000 to 2000
    // bytes and shows 0, not a negative number.
    for (const SizeCase& c : {SizeCase{small, " (60% smaller)"}, SizeCase{big, " (0% smaller)"}}) {
        const auto report = ToolResultReport::make({{c.output}, qint64(1000), false, false, true});
        ASSERT_TRUE(report);
        const QStringList lines = report->text.split(QLatin1Char('\n'));
        // Must stop the test when it fails, since the next checks read the second line.
        ASSERT_EQ(lines.size(), 2) << report->text.toStdString();
        EXPECT_TRUE(lines[1].contains(QStringLiteral(" → "))) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].endsWith(QString::fromUtf8(c.ending))) << lines[1].toStdString();
    }
}

TEST(ToolResultReportTest, PercentIsTruncatedAndNeverNegative)
{
    struct Case {
        qint64 before, after;
        int percent;
    };
    // Going from 1000 to 999 saves 0.1 percent and shows 0, from 1000 to 1 saves 99.9 and shows
    // 99, and from 3 to 2 saves 33.3 and shows 33. A file that grew gives 0, and so does a size
    // before of 0, which must not be divided by.
    const Case cases[] = {{1000, 400, 60}, {1000, 999, 0}, {1000, 1, 99}, {3, 2, 33}, {1000, 1500, 0}, {0, 10, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(ToolResultReport::percentSmaller(c.before, c.after), c.percent) << c.before << " " << c.after;
}

} // namespace
} // namespace davu::test
