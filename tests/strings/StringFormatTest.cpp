/*
 * Checks the printf-like formatter behind the user-visible texts. StringFormat::apply replaces %d,
 * %f and %@ placeholders, in order or by number such as %2$d, with typed arguments, and
 * Strings::format wraps it for plain C++ values. A placeholder that cannot be filled stays in the
 * text, so a mistake shows up without a crash. sameArguments decides beforehand whether a
 * translation can stand in for its English text.
 */
#include "strings/StringFormat.h"
#include "strings/Strings.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QtCore/QLocale>

#include <limits>
#include <vector>

namespace davu {
namespace {

struct FormatCase {
    const char16_t* format;
    std::vector<FormatArg> args;
    const char16_t* expected;
};

TEST(StringFormat, FillsPlaceholdersWithoutLocale)
{
    // Number formatting must not follow the user's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The sign counts towards the padded width, so −7 in %03d becomes -07. The smallest qint64 is
    // included because its magnitude does not fit in a qint64, which breaks code that negates
    // first. A % that starts no placeholder stays as it is, and surplus arguments are ignored.
    const FormatCase cases[] = {
        {u"Page %d / %d", {3, 12}, u"Page 3 / 12"},
        {u"%d items", {1234567}, u"1234567 items"},
        {u"Couldn't record: %@", {QStringLiteral("Device busy")}, u"Couldn't record: Device busy"},
        {u"Saved as a copy “%@”", {QStringLiteral("Bericht – Kopie.pdf")}, u"Saved as a copy “Bericht – Kopie.pdf”"},
        {u"Page %03d", {7}, u"Page 007"},
        {u"Page %03d", {1234}, u"Page 1234"},
        {u"Page %03d", {-7}, u"Page -07"},
        {u"%@ → %@ (%d%% smaller)", {QStringLiteral("2 MB"), QStringLiteral("1 MB"), 49}, u"2 MB → 1 MB (49% smaller)"},
        {u"%1$d × %2$d pt", {100, 40}, u"100 × 40 pt"},
        {u"%2$d × %1$d pt", {100, 40}, u"40 × 100 pt"},
        {u"%1$@-annotation-%2$d", {QStringLiteral("Report"), 2}, u"Report-annotation-2"},
        {u"%2$d: %1$@ %1$@", {QStringLiteral("x"), 5}, u"5: x x"},
        {u"%.1f mm", {25.4}, u"25.4 mm"},
        {u"%.0f%%", {49.6}, u"50%"},
        {u"%5d|%-5d|%+d", {42, 42, 42}, u"   42|42   |+42"},
        {u"%ld", {std::numeric_limits<qint64>::min()}, u"-9223372036854775808"},
        {u"%", {}, u"%"},
        {u"100%", {}, u"100%"},
        {u"50%% off", {}, u"50% off"},
        {u"no placeholders", {1}, u"no placeholders"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.format).toStdString());
        EXPECT_EQ(StringFormat::apply(QString::fromUtf16(c.format), c.args), QString::fromUtf16(c.expected));
    }
    // The default locale belongs to the whole process, so it must not stay German for the tests
    // that run afterwards.
    QLocale::setDefault(QLocale::c());
}

TEST(StringFormat, WrongOrMissingArgumentLeavesThePlaceholderVisible)
{
    // Each placeholder is judged on its own: with the single argument 7, %1$d is filled and only
    // %2$d remains. A number is not converted for %@, nor a string for %d.
    const FormatCase cases[] = {
        {u"%d stamps", {QStringLiteral("three")}, u"%d stamps"},
        {u"Version %@", {3}, u"Version %@"},
        {u"Page %d / %d", {3}, u"Page 3 / %d"},
        {u"%2$d × %1$d", {7}, u"%2$d × 7"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.format).toStdString());
        EXPECT_EQ(StringFormat::apply(QString::fromUtf16(c.format), c.args), QString::fromUtf16(c.expected));
    }
}

TEST(StringFormat, StringsFormatTakesPlainArguments)
{
    // The expected results are the English texts, so this test needs English to be the language in
    // use.
    EXPECT_EQ(Strings::format(Strings::navPageOfFormat(), 3, 12), u"Page 3 / 12");
    EXPECT_EQ(Strings::format(Strings::dashNoMatchFormat(), QStringLiteral("tax")), u"No documents match “tax”.");
    EXPECT_EQ(Strings::format(Strings::toolsImageFileName(), 7), u"Page 007");
    EXPECT_EQ(Strings::format(Strings::menuAbout(), "Davu ROR"), u"About Davu ROR");
    EXPECT_EQ(Strings::format(Strings::commonCancel()), u"Cancel");
}

TEST(StringFormat, TranslationMustTakeTheSameArguments)
{
    // What counts is which argument number is read as which type. Order and padding may differ, so
    // %03d matches %d. A missing, extra or differently typed argument is refused, and so is mixing
    // numbered and unnumbered placeholders, as in %1$@ · %d.
    const struct {
        const char16_t* english;
        const char16_t* translation;
        bool same;
    } cases[] = {
        {u"Cancel", u"Hủy", true},
        {u"%d items", u"%d mục", true},
        {u"%1$d × %2$d pt", u"%2$d × %1$d pt", true},
        {u"%@ · %d characters", u"%2$d ký tự · %1$@", true},
        {u"%@ → %@ (%d%% smaller)", u"%1$@ → %2$@ (giảm %3$d%%)", true},
        {u"Page %03d", u"Trang %d", true},
        {u"%", u"%", true},
        {u"%d items", u"%@ items", false},
        {u"%d items", u"items", false},
        {u"Page %d / %d", u"Page %d", false},
        {u"Page %d", u"Page %d / %d", false},
        {u"%@ · %d characters", u"%1$@ · %d", false},
        {u"%1$d × %2$d pt", u"%1$d × %1$@ pt", false},
        {u"50%% off", u"%d off", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringFormat::sameArguments(QString::fromUtf16(c.english), QString::fromUtf16(c.translation)), c.same)
            << QString::fromUtf16(c.english).toStdString() << " / " << QString::fromUtf16(c.translation).toStdString();
    }
}

} // namespace
} // namespace davu
