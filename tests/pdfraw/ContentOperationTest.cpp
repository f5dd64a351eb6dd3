/*
 * Pins down what ContentOperation::parse makes of a content stream: the split into operations with
 * their byte ranges and operands, the extent of inline images, and the errors for malformed or
 * oversized input. Successful parses go through operationsOk, and describe flattens them to one
 * string so that the cases fit in a table. The failure tests call parse directly, because they
 * compare the returned error.
 */
#include "pdfraw/ContentOperation.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace davu;

namespace {

std::vector<ContentOperation> operationsOk(const QByteArray& data)
{
    auto r = ContentOperation::parse(data);
    // Records the failure without leaving the function, since gtest's fatal ASSERT macros need a
    // function returning void. The empty vector returned below lets the caller carry on.
    if (!r.ok())
        ADD_FAILURE() << r.error().detail().toStdString();
    return r.ok() ? r.value() : std::vector<ContentOperation>{};
}

// "name[start,end)" for each operation, and the operands serialized.
std::string describe(const QByteArray& data)
{
    std::string out;
    for (const auto& op : operationsOk(data)) {
        out += op.name + "[" + std::to_string(op.range.lowerBound) + "," + std::to_string(op.range.upperBound) + ")";
        for (const auto& operand : op.operands)
            out += " " + operand.serialized().toStdString();
        out += ";";
    }
    return out;
}

} // namespace

TEST(ContentOperation, OperatorsOperandsAndRanges)
{
    // A range starts at the first operand and ends just past the operator: in "  /F1 12 Tf  " the
    // outer spaces are left out, giving [2,11). Strings come back as hex, so (a) reads <61>, and
    // an odd digit count is padded with a zero, <414> becoming <4140>. R is an ordinary operator
    // here. Dictionary keys need not print in source order.
    const struct {
        QByteArray data;
        std::string ops;
    } cases[] = {
        {"", ""},
        {"  % only a comment\n \t", ""},
        {"1 0 0 1 72 720 cm", "cm[0,17) 1 0 0 1 72 720;"},
        {"  /F1 12 Tf  ", "Tf[2,11) /F1 12;"},
        {"[(a) -120 (b)] TJ", "TJ[0,17) [<61> -120 <62>];"},
        {"1.5 2 (x) \"", "\"[0,11) 1.5 2 <78>;"},
        {"(x)'", "'[0,4) <78>;"},
        {"T* Qq", "T*[0,2);Qq[3,5);"},
        {"1 0 R", "R[0,5) 1 0;"},
        {"true false null d0", "d0[0,18) true false null;"},
        {"1 % comment\n2 m 3 4 l", "m[0,15) 1 2;l[16,21) 3 4;"},
        {"/P <</MCID 0 /K [1 2]>> BDC EMC", "BDC[0,27) /P << /K [1 2] /MCID 0 >>;EMC[28,31);"},
        {"1 2 3", ""},                                  // operands without an operator are dropped
        {"\x80\x81 q", "[0,2);q[3,4);"},                  // non-ASCII operator: empty name
        {"<414>Tj", "Tj[0,7) <4140>;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describe(c.data), c.ops) << c.data.constData();
}

TEST(ContentOperation, InlineImages)
{
    // The literal is split after \x01 because E is a hex digit and would be read as part of the
    // escape. The EI after \x01 and the one in zEI have no whitespace before them, so they belong
    // to the image data; the one after the newline and space ends it.
    const QByteArray data = "q BI /W 4 /H 1 /F /AHx ID \x01" "EI\x02 zEI x\n EI\nQ";
    const auto ops = operationsOk(data);
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(ops[1].name, "BI");
    EXPECT_TRUE(ops[1].operands.empty());
    EXPECT_EQ(ops[1].range.lowerBound, 2);
    EXPECT_EQ(data.mid(ops[1].range.upperBound - 2, 2), QByteArray("EI"));
    EXPECT_EQ(ops[1].range.upperBound, data.indexOf(" EI\n") + 3);
    EXPECT_EQ(ops[2].name, "Q");

    // Ending right after EI still closes the image; operands before BI are
    // inside its range and discarded.
    const auto atEnd = operationsOk("5 BI /W 1 ID x EI");
    ASSERT_EQ(atEnd.size(), 1u);
    EXPECT_EQ(atEnd[0].range, (ContentOperation::Range{0, 17}));
    EXPECT_TRUE(atEnd[0].operands.empty());
}

TEST(ContentOperation, Failures)
{
    // Errors are compared whole, so the message text and its zero-based offset are both checked:
    // in "q ) Q" the stray byte is at 2. A bare word inside an array, as in [nul], is reported as
    // a bad number.
    const struct {
        QByteArray data;
        QString error;
    } cases[] = {
        {"q ) Q", QStringLiteral("byte lạ trong content stream tại 2")},
        {"q >", QStringLiteral("byte lạ trong content stream tại 2")},
        {"q{", QStringLiteral("byte lạ trong content stream tại 1")},
        {"[1 2", QStringLiteral("mảng TJ không đóng")},
        {"<< /A 1", QStringLiteral("dict không đóng")},
        {"<< 1 2 >> BDC", QStringLiteral("key dict content stream phải là name")},
        {"<< /A 1 > BDC", QStringLiteral("key dict content stream phải là name")},
        {"BI /W 1", QStringLiteral("BI không có ID")},
        {"BI", QStringLiteral("BI không có ID")},
        {"BI ID x", QStringLiteral("inline image không có EI")},
        {"BI ID xEI", QStringLiteral("inline image không có EI")},
        {"(abc Tj", QStringLiteral("literal string không đóng")},
        {"1.2.3 w", QStringLiteral("số hỏng tại 0")},
        {"[nul] TJ", QStringLiteral("số hỏng tại 1")},
    };
    for (const auto& c : cases) {
        auto r = ContentOperation::parse(c.data);
        ASSERT_FALSE(r.ok()) << c.data.constData();
        EXPECT_EQ(r.error(), PDFRawError::malformed(c.error)) << c.data.constData();
    }

    // Deep nesting is refused, not a stack overflow.
    auto deep = ContentOperation::parse(QByteArray(200000, '[') + " TJ");
    ASSERT_FALSE(deep.ok());
    EXPECT_TRUE(deep.error().detail().startsWith(QStringLiteral("lồng quá sâu")));
    // Integers beyond 64 bits stay numbers.
    const auto big = operationsOk("99999999999999999999999 w");
    ASSERT_EQ(big.size(), 1u);
    EXPECT_TRUE(big[0].operands[0].isReal());
}

// A few inflated megabytes of tiny tokens would otherwise cost gigabytes of
// parsed items; the item count is bounded wherever the items pile up.
TEST(ContentOperation, ItemCountIsBounded)
{
    auto repeat = [](const char* unit, int times) {
        QByteArray out;
        out.reserve(qsizetype(std::strlen(unit)) * times + 8);
        for (int i = 0; i < times; ++i)
            out += unit;
        return out;
    };
    // Sized to pass two million items. An inline image pair is a key and a value, so 1,000,001
    // pairs already make 2,000,002. The dictionary case repeats a single key, so the bound has to
    // count items as they are parsed, not the entries that remain.
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"operators", repeat("q ", 2'000'001)},
        {"pending operands", repeat("0 ", 2'000'001) + "m"},
        {"array elements", "[" + repeat("0 ", 2'000'001) + "] TJ"},
        {"dictionary values", "/P <<" + repeat("/A 0 ", 2'000'001) + ">> BDC"},
        {"inline image keys", "BI " + repeat("/W 1 ", 1'000'001) + "ID x EI"},
    };
    for (const auto& c : cases) {
        auto r = ContentOperation::parse(c.data);
        ASSERT_FALSE(r.ok()) << c.what;
        EXPECT_TRUE(r.error().detail().startsWith(QStringLiteral("content stream quá nhiều phần tử"))) << c.what;
    }
    // A busy but real page stays well inside.
    const auto busy = operationsOk(repeat("1 2 m 3 4 l S\n", 100'000));
    // Four operands and three operators a line make 700,000 tokens in all, from which 300,000
    // operations come.
    EXPECT_EQ(busy.size(), 300'000u);
}
