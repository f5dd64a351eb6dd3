#include <gtest/gtest.h>

#include "ImportFixtures.h"
#include "interchange/AppearanceLookupScope.h"
#include "platform/pdf/PdfObject.h"

using namespace davu;
using namespace davu::test;

// A stream parsed once in a scope answers later asks as a fresh read
// would: each stream its own content, a limit its decoded size exceeds
// refused whichever limit it was first read with, damaged content decoded
// but without operations, and nothing kept once the scope is gone.
TEST(AppearanceLookupScope, ParsedStreamsAnswerAsAFreshRead)
{
    const QByteArray small = "0 0 m 10 0 l S";
    const QByteArray large = "0 0 10 10 re f " + QByteArray(200, ' ') + "0 0 m 5 5 l S";
    OneAnnotation one(annot("Square", "0 0 100 50", "/AP << /N 5 0 R >> /X [6 0 R 7 0 R]"),
                      {appearanceForm(small, "0 0 100 50"), appearanceForm(large, "0 0 100 50"),
                       appearanceForm("0 0 m (unclosed", "0 0 100 50")});
    const PdfObject streams = PdfObject::annotationDictionary(one.annotation).get(u"X");
    const PdfObject first = PdfObject::annotationDictionary(one.annotation).get(u"AP").get(u"N");
    const PdfObject second = streams.at(0), damaged = streams.at(1);
    const auto operationsOf = [](const std::shared_ptr<const AppearanceLookupScope::Parsed>& p) {
        return p && p->operations ? int(p->operations->size()) : -1;
    };
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        AppearanceLookupScope scope;
        for (int again = 0; again < 2; ++again) {
            const auto a = AppearanceLookupScope::parsed(first, 1000);
            const auto b = AppearanceLookupScope::parsed(second, pass == 0 ? 1000 : 100);
            ASSERT_TRUE(a);
            EXPECT_EQ(a->content, small);
            EXPECT_EQ(operationsOf(a), 3);
            if (pass == 0) {
                ASSERT_TRUE(b);
                EXPECT_EQ(b->content, large);
                EXPECT_EQ(operationsOf(b), 5);
            } else {
                EXPECT_FALSE(b);
            }
            // Too large for this limit, whichever limit it was first read with.
            EXPECT_FALSE(AppearanceLookupScope::parsed(second, 100));
            EXPECT_EQ(operationsOf(AppearanceLookupScope::parsed(second, 1000)), 5);
            const auto d = AppearanceLookupScope::parsed(damaged, 1000);
            ASSERT_TRUE(d);
            EXPECT_FALSE(d->operations);
        }
    }
    EXPECT_EQ(operationsOf(AppearanceLookupScope::parsed(first, 1000)), 3);
    EXPECT_FALSE(AppearanceLookupScope::parsed(second, 10));
}
