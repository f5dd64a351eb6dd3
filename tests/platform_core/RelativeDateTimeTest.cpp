#include "platform/core/RelativeDateTime.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

const QDateTime reference(QDate(2026, 3, 1), QTime(12, 0, 0), Qt::UTC);

TEST(RelativeDateTime, LargestFilledUnitInFullWords)
{
    struct Case {
        qint64 offset; // seconds from the reference; negative is the past
        const char* expected;
    };
    const Case cases[] = {
        {0, "in 0 seconds"},
        {-1, "1 second ago"},
        {-59, "59 seconds ago"},
        {-60, "1 minute ago"},
        {-(2 * 3600 + 3599), "2 hours ago"},
        {86400, "in 1 day"},
        {-6 * 86400, "6 days ago"},
        {-7 * 86400, "1 week ago"},
        {-30 * 86400, "1 month ago"},
        {3 * 365 * 86400, "in 3 years"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(RelativeDateTime::text(reference.addSecs(c.offset), reference, QStringLiteral("en")),
                  QString::fromUtf8(c.expected));
    }
}

TEST(RelativeDateTime, WordsFollowTheLanguageAndFallBackToEnglish)
{
    const QDateTime twoHoursAgo = reference.addSecs(-2 * 3600);
    EXPECT_EQ(RelativeDateTime::text(twoHoursAgo, reference, QStringLiteral("de")), QStringLiteral("vor 2 Stunden"));
    EXPECT_EQ(RelativeDateTime::text(twoHoursAgo, reference, QStringLiteral("pt-BR")), QStringLiteral("há 2 horas"));
    // A tag that names no language still gives readable words.
    EXPECT_EQ(RelativeDateTime::text(twoHoursAgo, reference, QStringLiteral("!!")), QStringLiteral("2 hours ago"));
    // Switching back and forth on one thread uses the right words each time.
    EXPECT_EQ(RelativeDateTime::text(twoHoursAgo, reference, QStringLiteral("en")), QStringLiteral("2 hours ago"));
}

} // namespace
