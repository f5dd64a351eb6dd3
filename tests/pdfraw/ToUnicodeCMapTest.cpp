/*
 * Checks that ToUnicodeCMap reads the code-to-text entries of a character map and writes maps it
 * can read again. The first test feeds hand-written sections to parse, including ones it must
 * refuse, and the second sends generated maps through write and back through parse.
 */
#include "pdfraw/ToUnicodeCMap.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

std::map<uint32_t, QString> entries(std::initializer_list<std::pair<uint32_t, QString>> list)
{
    return std::map<uint32_t, QString>(list.begin(), list.end());
}

} // namespace

TEST(ToUnicodeCMap, ReadsCharsAndRangesOfEveryForm)
{
    struct Case {
        const char* name;
        QByteArray body;
        std::optional<std::map<uint32_t, QString>> text; // none: refused
        // Two bytes are also expected where a body declares no code space.
        int codeBytes = 2;
    };
    // The listed range covers four codes but has three texts, so 0x13 gets no entry. D835 DC00 is
    // a surrogate pair for one character. Three bytes are not whole UTF-16 units, so only that
    // entry is dropped, whereas the range of 65537 codes makes the whole map fail.
    const Case cases[] = {
        {"a range counts on from its first character",
         "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
         "1 beginbfrange <0003> <0005> <0061> endbfrange",
         entries({{3, "a"}, {4, "b"}, {5, "c"}})},
        {"a range of listed texts, one for each code it has",
         "1 beginbfrange <0010> <0013> [<0066006C> <0041> <D835DC00>] endbfrange",
         entries({{0x10, "fl"}, {0x11, "A"}, {0x12, QStringLiteral("\U0001D400")}})},
        {"chars of several units, one-byte codes",
         "1 begincodespacerange <00> <FF> endcodespacerange\n"
         "2 beginbfchar <0D> <0066006C> <0E> <006600660069> endbfchar",
         entries({{0x0D, "fl"}, {0x0E, "ffi"}}), 1},
        {"a later entry for a code wins", "1 beginbfchar <0001> <0041> endbfchar 1 beginbfchar <0001> <0042> endbfchar",
         entries({{1, "B"}})},
        {"a text of odd length is left out", "2 beginbfchar <0001> <004100> <0002> <0043> endbfchar",
         entries({{2, "C"}})},
        {"a range wider than two bytes give is refused",
         "1 begincodespacerange <00000000> <FFFFFFFF> endcodespacerange\n"
         "1 beginbfrange <00000000> <00010000> <0041> endbfrange",
         std::nullopt},
        {"no entry at all", "1 begincodespacerange <0000> <FFFF> endcodespacerange", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ToUnicodeCMap> map = ToUnicodeCMap::parse("begincmap\n" + c.body + "\nendcmap\n");
        ASSERT_EQ(map.has_value(), c.text.has_value());
        // A map refused as expected has nothing further to compare.
        if (!map)
            continue;
        EXPECT_EQ(map->text, *c.text);
        EXPECT_EQ(map->codeBytes, c.codeBytes);
    }
}

// Written in sections of at most 100 entries, as readers require, and read
// back the same, texts of several characters and beyond two bytes included.
TEST(ToUnicodeCMap, WrittenMapsReadBackTheSame)
{
    for (int codeBytes : {1, 2}) {
        ToUnicodeCMap map;
        map.codeBytes = codeBytes;
        // Codes stay below 256 so that the same map also fits one-byte codes.
        for (uint32_t code = 1; code < 250; ++code)
            map.text[code] = QString(QChar(char16_t(0x40 + code)));
        map.text[7] = QStringLiteral("ffl");
        map.text[8] = QStringLiteral("\U0001D400");
        const QByteArray written = map.write();
        // The 249 entries split into sections of 100, 100 and 49. The two special texts replace
        // entries for codes 7 and 8, so they do not change the count.
        EXPECT_EQ(written.count("beginbfchar"), 3) << codeBytes;
        EXPECT_EQ(ToUnicodeCMap::parse(written), map) << codeBytes;
    }
}
