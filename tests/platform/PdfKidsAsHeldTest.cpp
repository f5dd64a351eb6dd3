#include <gtest/gtest.h>

#include <QByteArray>

#include <optional>
#include <vector>

#include "platform/pdf/base/PdfKidsAsHeld.h"

using davu::detail::kidsAsHeld;
using davu::detail::PdfTokenizer;

namespace {

struct KidsCase {
    const char* name;
    QByteArray bytes; // object 7 at offset 0
    std::optional<std::vector<int>> kids;
};

// A node's /Kids as other readers lex its bytes: "51 0R" is a reference,
// a stray delimiter no kid; where the bytes do not say, nothing.
const KidsCase kidsCases[] = {
    {"plain", "7 0 obj\n<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>\nendobj\n", std::vector<int>{4, 5}},
    {"reference_without_blank_before_R", "7 0 obj\n<< /Kids [4 0 R 51 0R] /Count 2 >>\nendobj\n",
     std::vector<int>{4, 51}},
    {"stray_parenthesis", "7 0 obj\n<< /Kids [54 0 R 5) 0 R] >>\nendobj\n", std::vector<int>{54}},
    {"empty", "7 0 obj\n<< /Kids [] /Count 0 >>\nendobj\n", std::vector<int>{}},
    // The last /Kids counts, as readers keep the last of a key; one inside
    // a value is no node's.
    {"written_twice", "7 0 obj\n<< /Kids [4 0 R] /Kids [5 0 R] >>\nendobj\n", std::vector<int>{5}},
    {"inside_a_value", "7 0 obj\n<< /A << /Kids [9 0 R] >> /Kids [5 0 R] >>\nendobj\n", std::vector<int>{5}},
    {"another_object", "8 0 obj\n<< /Kids [4 0 R] >>\nendobj\n", std::nullopt},
    {"no_kids", "7 0 obj\n<< /Type /Pages /Count 2 >>\nendobj\n", std::nullopt},
    // A key lost to damage: the references stand in no /Kids.
    {"key_lost", "7 0 obj\n<< / 99 0 R 100 0 R ] /Type /Pages >>\nendobj\n", std::nullopt},
    {"array_left_open", "7 0 obj\n<< /Kids [4 0 R 5 0 R /Count 2 >>\nendobj\n", std::nullopt},
    {"dictionary_left_open", "7 0 obj\n<< /Kids [4 0 R]\nendobj\n8 0 obj\n<< >>\nendobj\n", std::nullopt},
    {"array_in_the_kids", "7 0 obj\n<< /Kids [4 0 R [5 0 R]] >>\nendobj\n", std::nullopt},
};

class PdfKidsAsHeldTest : public ::testing::TestWithParam<KidsCase> {};

TEST_P(PdfKidsAsHeldTest, ReadsTheKidsAsOtherReadersLexThem)
{
    const KidsCase& c = GetParam();
    PdfTokenizer tokens{QByteArrayView(c.bytes)};
    EXPECT_EQ(kidsAsHeld(tokens, 0, 7), c.kids);
}

INSTANTIATE_TEST_SUITE_P(Nodes, PdfKidsAsHeldTest, ::testing::ValuesIn(kidsCases),
                         [](const ::testing::TestParamInfo<KidsCase>& info) { return info.param.name; });

} // namespace
