// Every item's type style comes from its extension and folder flag alone.
#include "home/library/FileTypeBadgeView.h"
#include "home/library/FileTypeStyle.h"

#include "design/DSLabel.h"
#include "strings/Strings.h"

#include <gtest/gtest.h>

#include "strings/QStringPrinter.h"

using namespace davu;

namespace {

// Feeds made-up paths through the style lookup and compares symbol, badge and kind with a table,
// then drives one badge view through empty and filled states. The style test creates no files, so
// its expected values follow from the path text and the flag passed in.
TEST(FileTypeStyleTest, ExtensionsMapToSymbolBadgeAndKind)
{
    struct Case {
        const char* name;
        bool folder;
        const char* symbol;
        std::optional<QString> badge;
        QString kind;
    };
    // Only the last extension counts, so archive.tar.gz is a GZ file. A badge holds at most the
    // first five letters, upper-cased: markdown becomes MARKD, while the kind text keeps MARKDOWN
    // whole. An extension without its own kind falls back to the plain doc symbol and "<EXT>
    // file", as webp does. The folder flag beats the extension, so Book.pdf as a folder gets no
    // badge.
    const Case cases[] = {
        {"Report.PDF", false, "doc.fill", QStringLiteral("PDF"), Strings::fmInfoKindPDF()},
        {"photo.JPEG", false, "photo.fill", QStringLiteral("JPEG"), Strings::fmInfoKindImage()},
        {"scan.tif", false, "photo.fill", QStringLiteral("TIF"), Strings::fmInfoKindImage()},
        {"image.webp", false, "doc", QStringLiteral("WEBP"), QStringLiteral("WEBP file")},
        {"archive.tar.gz", false, "doc", QStringLiteral("GZ"), QStringLiteral("GZ file")},
        {"notes.markdown", false, "doc", QStringLiteral("MARKD"), QStringLiteral("MARKDOWN file")},
        {"letter.docx", false, "doc", QStringLiteral("DOCX"), Strings::fmInfoKindWord()},
        {"todo.txt", false, "doc", QStringLiteral("TXT"), Strings::fmInfoKindText()},
        {"bundle.zip", false, "doc.zipper", QStringLiteral("ZIP"), Strings::fmInfoKindZip()},
        {"README", false, "doc", std::nullopt, Strings::fmInfoKindFile()},
        {"Book.pdf", true, "folder.fill", std::nullopt, Strings::fmInfoKindFolder()},
    };
    for (const Case& test : cases) {
        const FileTypeStyle style = FileTypeStyle::forItem(QStringLiteral("/x/") + test.name, test.folder);
        EXPECT_EQ(style.symbol, QString::fromLatin1(test.symbol)) << test.name;
        EXPECT_EQ(style.badge, test.badge) << test.name;
        EXPECT_EQ(style.kind, test.kind) << test.name;
    }
    EXPECT_EQ(FileTypeStyle::forItem(QStringLiteral("a.pdf"), false).tint.light(), QColor(0xEF, 0x44, 0x44));
}

TEST(FileTypeStyleTest, BadgeHidesWithoutTextAndShowsAgain)
{
    FileTypeBadgeView badge;
    badge.configure(std::nullopt, DSColor::fixed(Qt::red));
    EXPECT_TRUE(badge.isHidden());
    EXPECT_TRUE(badge.label()->text().isEmpty());
    // The same view is configured again, so setting a text has to undo the earlier hiding.
    badge.configure(QStringLiteral("PDF"), DSColor::fixed(Qt::red));
    EXPECT_FALSE(badge.isHidden());
    EXPECT_EQ(badge.label()->text(), QStringLiteral("PDF"));
}

} // namespace
