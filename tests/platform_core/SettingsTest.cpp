#include "platform/core/Settings.h"

#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace davu {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    void writeFile(const QByteArray& text)
    {
        const QString path = Settings::shared().filePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        Settings::resetForTesting();
    }

    QStringList asideFiles() const
    {
        QDir dir(QFileInfo(Settings::shared().filePath()).absolutePath());
        return dir.entryList({QStringLiteral("settings.json.unreadable-*")}, QDir::Files);
    }

    test::TempEnvironment env;
};

TEST_F(SettingsTest, LivesUnderTheConfigFolderOfTheEnvironment)
{
    EXPECT_TRUE(Settings::shared().filePath().startsWith(env.configHome() + QLatin1Char('/')));
    EXPECT_FALSE(Settings::shared().contains(QStringLiteral("appTheme")));
}

// Each stored JSON value read through every scalar reader: a reader answers
// only for its own type, so callers can tell absent from wrong type.
TEST_F(SettingsTest, ScalarReadersAnswerOnlyForTheirType)
{
    struct Case {
        const char* json;
        std::optional<qint64> integer;
        std::optional<double> number;
        std::optional<bool> boolean;
        std::optional<QString> string;
    };
    const Case cases[] = {
        {"2", 2, 2.0, {}, {}},
        {"-7", -7, -7.0, {}, {}},
        {"9223372036854775807", std::numeric_limits<qint64>::max(), 9223372036854775807.0, {}, {}},
        {"18446744073709551615", {}, 18446744073709551615.0, {}, {}},
        {"2.5", {}, 2.5, {}, {}},
        {"2.0", {}, 2.0, {}, {}},
        {"true", {}, {}, true, {}},
        {"false", {}, {}, false, {}},
        {"\"2\"", {}, {}, {}, QStringLiteral("2")},
        {"\"Tiếng Việt\"", {}, {}, {}, QStringLiteral("Tiếng Việt")},
        {"null", {}, {}, {}, {}},
        {"[1]", {}, {}, {}, {}},
        {"{\"a\": 1}", {}, {}, {}, {}},
    };
    QByteArray file = "{";
    for (size_t i = 0; i < std::size(cases); ++i)
        file += (i ? ",\"k" : "\"k") + QByteArray::number(qulonglong(i)) + "\": " + cases[i].json;
    file += "}";
    writeFile(file);

    Settings& s = Settings::shared();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.json);
        const QString key = QStringLiteral("k") + QString::number(i);
        EXPECT_TRUE(s.contains(key));
        EXPECT_EQ(s.integer(key), c.integer);
        EXPECT_EQ(s.number(key), c.number);
        EXPECT_EQ(s.boolean(key), c.boolean);
        EXPECT_EQ(s.string(key), c.string);
        EXPECT_FALSE(s.data(key));
    }
    EXPECT_FALSE(s.integer(QStringLiteral("absent")));
    EXPECT_FALSE(s.value(QStringLiteral("absent")));
}

// Arrays and dictionaries: one member of the wrong type makes the whole value absent.
TEST_F(SettingsTest, CollectionReadersRejectForeignMembers)
{
    struct Case {
        const char* json;
        std::optional<QStringList> strings;
        std::optional<QList<QByteArray>> dataList;
        std::optional<QMap<QString, QByteArray>> dataMap;
    };
    const Case cases[] = {
        {"[\"en\"]", QStringList{QStringLiteral("en")}, {}, {}},
        {"[]", QStringList{}, QList<QByteArray>{}, {}},
        {"[\"a\", 1]", {}, {}, {}},
        {"[{\"$data\": \"AAE=\"}, {\"$data\": \"\"}]", {}, QList<QByteArray>{QByteArray("\0\1", 2), {}}, {}},
        {"[{\"$data\": \"AAE=\"}, \"AAE=\"]", {}, {}, {}},
        {"[{\"$data\": \"not base64!\"}]", {}, {}, {}},
        {"{\"/a.pdf\": {\"$data\": \"L2EucGRm\"}}", {}, {}, QMap<QString, QByteArray>{{"/a.pdf", "/a.pdf"}}},
        {"{\"/a.pdf\": {\"$data\": \"L2EucGRm\"}, \"/b.pdf\": 3}", {}, {}, {}},
        {"{}", {}, {}, QMap<QString, QByteArray>{}},
        {"{\"$data\": \"AAE=\"}", {}, {}, {}},
    };
    QByteArray file = "{";
    for (size_t i = 0; i < std::size(cases); ++i)
        file += (i ? ",\"k" : "\"k") + QByteArray::number(qulonglong(i)) + "\": " + cases[i].json;
    file += "}";
    writeFile(file);

    Settings& s = Settings::shared();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.json);
        const QString key = QStringLiteral("k") + QString::number(i);
        EXPECT_EQ(s.stringArray(key), c.strings);
        EXPECT_EQ(s.dataArray(key), c.dataList);
        EXPECT_EQ(s.dataDictionary(key), c.dataMap);
    }
    EXPECT_EQ(s.data(QStringLiteral("k9")), QByteArray("\0\1", 2));
}

TEST_F(SettingsTest, EveryTypeSurvivesAReload)
{
    Settings& s = Settings::shared();
    const QByteArray binary("\0\xff\x10 bookmark", 13);
    s.setInteger(QStringLiteral("appTheme"), 2);
    s.setNumber(QStringLiteral("editor.navigatorWidth"), 232.5);
    s.setNumber(QStringLiteral("editor.inspectorWidth"), 240);
    s.setBoolean(QStringLiteral("hasSeededWelcomeFile"), true);
    s.setString(QStringLiteral("CommentAuthorName"), QStringLiteral("Đào \"Q\""));
    s.setData(QStringLiteral("VexaLibraryRootBookmark"), binary);
    s.setStringArray(QStringLiteral("AppleLanguages"), {QStringLiteral("vi")});
    s.setDataArray(QStringLiteral("VexaLibraryFolderBookmarks"), {binary, QByteArray()});
    s.setDataDictionary(QStringLiteral("VexaEditorFileBookmarks"), {{QStringLiteral("/x/a.pdf"), binary}});
    const QVariantMap nested{{QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), true}},
                             {QStringLiteral("bytes"), QByteArray("xyz")}};
    EXPECT_TRUE(s.setValue(QStringLiteral("nested"), nested));
    EXPECT_FALSE(s.setValue(QStringLiteral("colour"), QColor(Qt::red)));

    Settings::resetForTesting();

    EXPECT_EQ(s.integer(QStringLiteral("appTheme")), 2);
    EXPECT_EQ(s.number(QStringLiteral("editor.navigatorWidth")), 232.5);
    // A whole real written as a number may come back as an integer; it is still a number.
    EXPECT_EQ(s.number(QStringLiteral("editor.inspectorWidth")), 240.0);
    EXPECT_EQ(s.boolean(QStringLiteral("hasSeededWelcomeFile")), true);
    EXPECT_EQ(s.string(QStringLiteral("CommentAuthorName")), QStringLiteral("Đào \"Q\""));
    EXPECT_EQ(s.data(QStringLiteral("VexaLibraryRootBookmark")), binary);
    EXPECT_EQ(s.stringArray(QStringLiteral("AppleLanguages")), QStringList{QStringLiteral("vi")});
    EXPECT_EQ(s.dataArray(QStringLiteral("VexaLibraryFolderBookmarks")), (QList<QByteArray>{binary, QByteArray()}));
    EXPECT_EQ(s.dataDictionary(QStringLiteral("VexaEditorFileBookmarks")),
              (QMap<QString, QByteArray>{{QStringLiteral("/x/a.pdf"), binary}}));
    const auto back = s.value(QStringLiteral("nested"));
    ASSERT_TRUE(back);
    const QVariantMap map = back->toMap();
    EXPECT_EQ(map.value(QStringLiteral("bytes")).toByteArray(), QByteArray("xyz"));
    const QVariantList list = map.value(QStringLiteral("list")).toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].metaType().id(), QMetaType::LongLong);
    EXPECT_EQ(list[1].toString(), QStringLiteral("two"));
    EXPECT_EQ(list[2].metaType().id(), QMetaType::Bool);
    EXPECT_FALSE(s.contains(QStringLiteral("colour")));
}

TEST_F(SettingsTest, RemoveAndNonFiniteNumbersLeaveTheKeyAbsent)
{
    Settings& s = Settings::shared();
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        s.setNumber(QStringLiteral("editor.navigatorWidth"), 300);
        s.setNumber(QStringLiteral("editor.navigatorWidth"), bad);
        EXPECT_FALSE(s.contains(QStringLiteral("editor.navigatorWidth")));
    }
    s.setString(QStringLiteral("CommentAuthorName"), QStringLiteral("A"));
    s.remove(QStringLiteral("CommentAuthorName"));
    Settings::resetForTesting();
    EXPECT_FALSE(s.contains(QStringLiteral("CommentAuthorName")));
    EXPECT_FALSE(s.contains(QStringLiteral("editor.navigatorWidth")));
}

// A file we cannot understand is kept aside, never overwritten, and the
// store starts empty and writes a fresh file.
TEST_F(SettingsTest, UnreadableFileIsMovedAside)
{
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    // Larger than any settings file: a valid object of one long string.
    const QByteArray huge = "{\"appTheme\": 1, \"blob\": \"" + QByteArray(17 * 1024 * 1024, 'x') + "\"}";
    const QByteArray bodies[] = {"{\"appTheme\": 1", "", "[1, 2]", QByteArray(200, '[') + QByteArray(200, ']'),
                                 "{\"appTheme\": 1, \"deep\": " + deep + "}", deep.left(100000), huge};
    for (const QByteArray& body : bodies) {
        SCOPED_TRACE(body.left(20).toStdString());
        for (const QString& old : asideFiles())
            QFile::remove(QFileInfo(Settings::shared().filePath()).absolutePath() + QLatin1Char('/') + old);
        writeFile(body);

        Settings& s = Settings::shared();
        EXPECT_FALSE(s.contains(QStringLiteral("appTheme")));
        EXPECT_FALSE(QFile::exists(s.filePath()));
        const QStringList aside = asideFiles();
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^settings\\.json\\.unreadable-\\d{8}T\\d{6}Z$"))
                        .match(aside.first())
                        .hasMatch());
        QFile kept(QFileInfo(s.filePath()).absolutePath() + QLatin1Char('/') + aside.first());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), body);

        s.setInteger(QStringLiteral("appTheme"), 2);
        Settings::resetForTesting();
        EXPECT_EQ(s.integer(QStringLiteral("appTheme")), 2);
    }
}

// A file of very many keys still loads (an insertion-ordered map made this
// quadratic: minutes at start-up); every key reads, the file stays in place.
TEST_F(SettingsTest, FileOfManyKeysLoads)
{
    QByteArray text = "{";
    const int keys = 300000;
    for (int i = 0; i < keys; ++i)
        text += "\"key" + QByteArray::number(i) + "\": " + QByteArray::number(i) + ",";
    text += "\"appTheme\": 2}";
    writeFile(text);
    Settings& s = Settings::shared();
    EXPECT_EQ(s.integer(QStringLiteral("appTheme")), 2);
    EXPECT_EQ(s.integer(QStringLiteral("key0")), 0);
    EXPECT_EQ(s.integer(QStringLiteral("key299999")), 299999);
    EXPECT_TRUE(asideFiles().isEmpty());
}

} // namespace
} // namespace davu
