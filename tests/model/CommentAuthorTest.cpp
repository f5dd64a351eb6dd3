/*
 * Checks how a commenter's name is stored and how a byline is put together. Name and answered flag
 * live in the shared Settings under two keys, so the first test resets them between cases to keep
 * one case from deciding the next. The byline test hands over author, time and now as arguments,
 * so its results do not depend on the clock.
 */
#include "model/CommentAuthor.h"
#include "platform/core/Settings.h"
#include "support/TempEnvironment.h"

#include <gtest/gtest.h>

using namespace davu;

namespace {

class CommentAuthorTest : public ::testing::Test {
protected:
    test::TempEnvironment env;
};

TEST_F(CommentAuthorTest, StoredNameIsReadTrimmedAndSetNameMarksTheQuestionAnswered)
{
    struct Case {
        const char* name;
        std::optional<QString> stored;
        std::optional<QString> current;
    };
    const Case reads[] = {
        {"nothing stored", std::nullopt, std::nullopt},
        {"blanks around", QStringLiteral("  Ann \n"), QStringLiteral("Ann")},
        {"only blanks and breaks", QStringLiteral(" \t\n "), std::nullopt},
        {"empty", QString(), std::nullopt},
    };
    const QString key = QString::fromLatin1(CommentAuthor::nameKey);
    for (const Case& c : reads) {
        SCOPED_TRACE(c.name);
        // Settings outlive a case, so the "nothing stored" and later cases must start without a
        // name.
        Settings::shared().remove(key);
        if (c.stored)
            Settings::shared().setString(key, *c.stored);
        EXPECT_EQ(CommentAuthor::currentName(), c.current);
    }
    EXPECT_FALSE(CommentAuthor::wasAsked()); // reading never answers the question

    const Case writes[] = {
        {"trimmed", QStringLiteral(" Bo "), QStringLiteral("Bo")},
        {"blanks remove", QStringLiteral("   "), std::nullopt},
        {"nothing removes", std::nullopt, std::nullopt},
    };
    for (const Case& c : writes) {
        SCOPED_TRACE(c.name);
        // An old name is stored first, so the removing cases have something to delete and the
        // trimmed one something to overwrite.
        Settings::shared().setString(key, QStringLiteral("Old"));
        // Cleared in each round, or the first setName would satisfy wasAsked for the later ones.
        Settings::shared().remove(QString::fromLatin1(CommentAuthor::askedKey));
        CommentAuthor::setName(c.stored);
        EXPECT_EQ(Settings::shared().string(key), c.current);
        EXPECT_TRUE(CommentAuthor::wasAsked());
    }
}

TEST_F(CommentAuthorTest, BylineJoinsAuthorAndRelativeTime)
{
    const QDateTime now(QDate(2026, 12, 13), QTime(10, 0, 0), Qt::UTC);
    struct Case {
        std::optional<QString> author;
        qint64 secondsBefore;
        QString expected;
    };
    // Units round down: 2 * 3600 + 59 seconds is still 2 hours. An empty or missing author drops
    // the separator too.
    const Case cases[] = {
        {QStringLiteral("Ann"), 2 * 3600 + 59, QStringLiteral("Ann \u00B7 2 hours ago")},
        {QStringLiteral(" Ann "), 60, QStringLiteral(" Ann  \u00B7 1 minute ago")}, // not trimmed here
        {QString(), 3 * 86400, QStringLiteral("3 days ago")},
        {std::nullopt, -2 * 7 * 86400, QStringLiteral("in 2 weeks")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(CommentAuthor::bylineText(c.author, now.addSecs(-c.secondsBefore), now), c.expected);
    }
}

} // namespace
