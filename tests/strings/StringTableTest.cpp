/*
 * Checks how translated texts are found, validated and chosen. A language is picked from the
 * preferred ones, its JSON file is loaded into a StringTable, and lookup returns the translation
 * for a key or the English text passed along with it. The fallback is silent: a missing, empty or
 * unfitting entry yields English, and unusable JSON yields an empty table. The English text is
 * therefore both the default and the pattern that a translation's placeholders must match.
 */
#include "strings/StringTable.h"
#include "strings/Strings.h"

#include "QStringPrinter.h"
#include "support/TempEnvironment.h"
#include "platform/core/Settings.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QTemporaryDir>

namespace davu {
namespace {

// The entries cover the outcomes of a lookup: a plain text, a reordered format that fits, a format
// with one placeholder too few, one with %@ where English has %d, and an empty text.
StringTable vietnamese()
{
    return StringTable(QStringLiteral("vi"),
                       {
                           {QStringLiteral("Common Cancel"), QStringLiteral("Hủy")},
                           {QStringLiteral("Selection SizeFormat"), QStringLiteral("%2$d × %1$d pt")},
                           {QStringLiteral("Nav PageOfFormat"), QStringLiteral("Trang %d")},
                           {QStringLiteral("Picker StampCountFormat"), QStringLiteral("%@ con dấu")},
                           {QStringLiteral("Common Done"), QString()},
                           {QStringLiteral("StampStyle Seal"), QStringLiteral("Con dấu")},
                       });
}

TEST(StringTable, UsesOnlyTranslationsThatFitTheirEnglishText)
{
    const StringTable table = vietnamese();
    const struct {
        const char* key;
        const char16_t* english;
        const char16_t* expected;
    } cases[] = {
        {"Common Cancel", u"Cancel", u"Hủy"},
        {"Selection SizeFormat", u"%1$d × %2$d pt", u"%2$d × %1$d pt"},
        // No translation: the English text, typographic characters included.
        {"FB NewFolderEllipsis", u"New Folder…", u"New Folder…"},
        // An empty translation would leave the control blank.
        {"Common Done", u"Done", u"Done"},
        // Placeholders that differ from the English text's: the English text.
        {"Nav PageOfFormat", u"Page %d / %d", u"Page %d / %d"},
        {"Picker StampCountFormat", u"%d stamps", u"%d stamps"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.lookup(QString::fromLatin1(c.key), QString::fromUtf16(c.english)), QString::fromUtf16(c.expected))
            << c.key;
}

TEST(StringTable, ReorderedTranslationStillReceivesArgumentsInEnglishOrder)
{
    // The numbers in %2$d × %1$d refer to the English order, so the caller passes width and height
    // as usual and the translation alone swaps them.
    const QString text = vietnamese().lookup(QStringLiteral("Selection SizeFormat"), QStringLiteral("%1$d × %2$d pt"));
    EXPECT_EQ(Strings::format(text, 100, 40), u"40 × 100 pt");
}

TEST(StringTable, ReadsJsonObjectsOnly)
{
    // One bad value does not spoil the table: the number and the null are skipped, their keys fall
    // back to English, and the string entry still works.
    const StringTable table = StringTable::fromJson(
        QStringLiteral("es"), R"({"Common Cancel": "Cancelar", "Common OK": 1, "Common Save": null})");
    EXPECT_EQ(table.lookup(QStringLiteral("Common Cancel"), QStringLiteral("Cancel")), u"Cancelar");
    EXPECT_EQ(table.lookup(QStringLiteral("Common OK"), QStringLiteral("OK")), u"OK");
    EXPECT_EQ(table.lookup(QStringLiteral("Common Save"), QStringLiteral("Save")), u"Save");

    // Empty input, a valid array, a cut-off object and plain text all give an empty table, so
    // lookups after a failed read show English.
    for (const char* broken : {"", "[\"Cancelar\"]", "{\"Common Cancel\": ", "not json"})
        EXPECT_TRUE(StringTable::fromJson(QStringLiteral("es"), broken).isEmpty()) << broken;
}

TEST(StringTable, ChoosesTheFirstPreferredLanguageThatIsAvailable)
{
    const QStringList shipped{QStringLiteral("en"), QStringLiteral("vi"), QStringLiteral("pt-BR")};
    const struct {
        QStringList preferred;
        QStringList available;
        const char* expected;
    } cases[] = {
        {{QStringLiteral("vi")}, shipped, "vi"},
        {{QStringLiteral("vi-VN"), QStringLiteral("en-US")}, shipped, "vi"},
        {{QStringLiteral("fr-FR"), QStringLiteral("vi")}, shipped, "vi"},
        {{QStringLiteral("pt_BR")}, shipped, "pt-BR"},
        {{QStringLiteral("pt-br")}, shipped, "pt-BR"},
        {{QStringLiteral("pt-PT")}, shipped, "pt-BR"},
        {{QStringLiteral("en-GB"), QStringLiteral("vi")}, shipped, "en"},
        {{QStringLiteral("vi")}, {QStringLiteral("en")}, "en"},
        {{QStringLiteral("fr")}, shipped, "en"},
        {{}, shipped, "en"},
        {{QString(), QStringLiteral("C")}, shipped, "en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringTable::chooseLanguage(c.preferred, c.available), QString::fromLatin1(c.expected))
            << c.preferred.join(u',').toStdString();
}

TEST(StringTable, LanguageChoiceInTheSettingsComesBeforeTheSystemLanguages)
{
    test::TempEnvironment environment;
    Settings& settings = Settings::shared();
    const QStringList system = QLocale::system().uiLanguages();

    EXPECT_EQ(StringTable::preferredLanguages(), system);
    settings.setStringArray(QStringLiteral("AppleLanguages"), {QStringLiteral("pt-BR")});
    // The stored list replaces the system languages; it is not put in front of them.
    EXPECT_EQ(StringTable::preferredLanguages(), QStringList{QStringLiteral("pt-BR")});
    // An empty list or a value of another type means no choice.
    settings.setStringArray(QStringLiteral("AppleLanguages"), {});
    EXPECT_EQ(StringTable::preferredLanguages(), system);
    // This writes a string under the key that held a list, and a single string is not read as a
    // list of one.
    settings.setString(QStringLiteral("AppleLanguages"), QStringLiteral("vi"));
    EXPECT_EQ(StringTable::preferredLanguages(), system);
}

TEST(StringTable, TablesAreFilesOfTheOfferedLanguagesOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // ASSERT_TRUE returns from the function it stands in, so on failure it leaves only this
    // lambda, which must return void. The file closes at the end of each call, so the content is
    // written before the tables are read.
    const auto write = [&](const QString& name, const QByteArray& json) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    };
    write(QStringLiteral("vi.json"), R"({"Common Cancel": "Hủy"})");
    write(QStringLiteral("pt-BR.json"), R"({"Common Cancel": "Cancelar"})");
    write(QStringLiteral("fr.json"), R"({"Common Cancel": "Annuler"})");
    // The text differs from the built-in Cancel, so the file would be noticed if it were used.
    write(QStringLiteral("en.json"), R"({"Common Cancel": "Abort"})");

    // en is listed because its text is built in, and fr is left out although its file exists. The
    // extra parentheses around the expected list keep its commas from splitting the macro's
    // arguments.
    EXPECT_EQ(StringTable::availableLanguages(dir.path()),
              (QStringList{QStringLiteral("en"), QStringLiteral("vi"), QStringLiteral("pt-BR")}));

    EXPECT_EQ(StringTable::load(QStringLiteral("vi"), dir.path()).lookup(QStringLiteral("Common Cancel"),
                                                                        QStringLiteral("Cancel")),
              u"Hủy");
    // English is the built-in text; languages that are not offered, and
    // anything that is not a language code, load nothing.
    for (const char* code : {"en", "fr", "../vi", "vi/../vi"}) {
        // Cleaned up as a path, vi/../vi with .json added names the existing vi.json, so an empty
        // table shows that the code itself is refused and not just a file that is absent.
        const StringTable table = StringTable::load(QString::fromLatin1(code), dir.path());
        EXPECT_TRUE(table.isEmpty()) << code;
    }
    // No th.json was written, and a language without a file gives an empty table instead of an
    // error.
    EXPECT_TRUE(StringTable::load(QStringLiteral("th"), dir.path()).isEmpty());
}

} // namespace
} // namespace davu
