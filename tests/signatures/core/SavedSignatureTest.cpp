/*
 * Checks the library of saved signatures: a list of entries kept as JSON text under one settings
 * key, with image files in a folder beside it. Tests fill the list through saveAll or plant raw
 * text with the fixture's store helper, then read it back with loadAll. The editing calls append,
 * insert and remove work on the stored text, not on a list in memory, so what one call leaves
 * behind is what the next one sees. Image files are separate from the entries and are deleted by a
 * call of their own, after the entry is gone.
 */
#include "signatures/core/SavedSignature.h"

#include "platform/core/Settings.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace davu;

namespace {

// GoogleTest builds a new fixture for each test, so the environment member is set up and torn down
// around every one. The helpers are static because they work only on the shared settings and the
// library folder.
class SavedSignatureTest : public ::testing::Test {
protected:
    test::TempEnvironment env;

    // The number varies the time and the first point, so entries differ in content as well as in
    // their random ids. For 1 the time is 1001.5 and the stroke runs from (1,1) to (2,3), with one
    // width for each of its two points.
    static SavedSignature drawn(int n)
    {
        SavedSignature s;
        s.id = QUuid::createUuid();
        s.kind = SignatureKind::draw;
        s.createdAt = SavedSignature::fromReferenceSeconds(1000.5 + n);
        s.inkHex = QStringLiteral("#1F2733");
        s.strokes = {{{double(n), 1}, {2, 3}}};
        s.pointWidths = std::vector<std::vector<double>>{{1.5, 2.5}};
        return s;
    }

    // Names a file without creating it; tests that need one on disk call writeFile as well.
    static SavedSignature image(const QString& file)
    {
        SavedSignature s;
        s.id = QUuid::createUuid();
        s.kind = SignatureKind::image;
        s.imageFile = file;
        s.imageSize = QSizeF(120, 40);
        s.keepColor = true;
        return s;
    }

    // Bypasses saveAll, so a test can plant text that the library itself would never write.
    static void store(const char* json) { Settings::shared().setString(SavedSignature::settingsKey, QString::fromUtf8(json)); }
    static QString stored() { return Settings::shared().string(SavedSignature::settingsKey).value_or(QString()); }

    // Relies on libraryDirectory creating the folder. The content is no real picture, since only
    // the file's existence is checked.
    static QString writeFile(const QString& name)
    {
        const QString path = QDir(SavedSignature::libraryDirectory()).filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("png");
        return path;
    }
};

} // namespace

TEST_F(SavedSignatureTest, EveryKindRoundTripsThroughTheStoredText)
{
    SavedSignature typed;
    typed.id = QUuid::createUuid();
    typed.kind = SignatureKind::text;
    // A quarter second is a whole number of milliseconds, the precision of QDateTime, so the time
    // comes back equal.
    typed.createdAt = SavedSignature::fromReferenceSeconds(12.25);
    typed.inkHex = QStringLiteral("#DC2626");
    typed.text = QStringLiteral("Jane Smith");
    typed.fontId = QStringLiteral("savoye");
    const std::vector<SavedSignature> list = {drawn(1), typed, image(QStringLiteral("A.png"))};
    SavedSignature::saveAll(list);
    EXPECT_EQ(SavedSignature::loadAll(), list);

    // Looks at the raw text as well, because a writer and a reader that shared the same mistake
    // would still pass the round trip above.
    const Json stored = Json::parse(Settings::shared().string(SavedSignature::settingsKey)->toStdString());
    ASSERT_TRUE(stored.is_array());
    const Json& first = stored[0];
    EXPECT_EQ(first["id"].get<std::string>(), list[0].id.toString(QUuid::WithoutBraces).toUpper().toStdString());
    EXPECT_DOUBLE_EQ(first["createdAt"].get<double>(), 1001.5) << "seconds since 2001, not ISO text";
    EXPECT_EQ(first["strokes"], Json::parse("[[[1,1],[2,3]]]"));
    EXPECT_FALSE(stored[1].contains("imageFile")) << "absent fields are omitted, never null";
    EXPECT_EQ(stored[2]["imageSize"], Json::parse("[120,40]"));
    // Strokes are written even when empty, unlike other absent fields: an entry without them is
    // skipped on reading.
    EXPECT_EQ(stored[2]["strokes"], Json::array());
}

TEST_F(SavedSignatureTest, ReadingTheStoredForm)
{
    struct Case {
        const char* json;
        size_t count;
    };
    // Text that is not a JSON array gives an empty list. The fourth case shows that a lower-case
    // id is read and that a null kind counts as absent, whereas an unknown kind such as "stamp"
    // rejects its entry.
    const Case cases[] = {
        {"", 0},
        {"{}", 0},
        {"not json", 0},
        {R"([{"id":"8f1c3a2e-1111-4a4a-9999-0123456789ab","strokes":[],"createdAt":60,"kind":null}])", 1},
        // One bad entry (no strokes, an ISO date, an unknown kind) is skipped, the rest kept.
        {R"([{"id":"8F1C3A2E-1111-4A4A-9999-0123456789AB","strokes":[]},{"id":"8F1C3A2E-2222-4A4A-9999-0123456789AB"}])", 1},
        {R"([{"id":"8F1C3A2E-1111-4A4A-9999-0123456789AB","strokes":[],"createdAt":"2024-01-01T00:00:00Z"}])", 0},
        {R"([{"id":"8F1C3A2E-1111-4A4A-9999-0123456789AB","strokes":[],"kind":"stamp"}])", 0},
        {R"([{"id":"not-a-uuid","strokes":[]}])", 0},
    };
    for (const auto& c : cases) {
        store(c.json);
        EXPECT_EQ(SavedSignature::loadAll().size(), c.count) << c.json;
    }
    // The unknown field "future" is ignored rather than making the entry unreadable. The time 60
    // means one minute after the start of 2001 in UTC.
    store(R"([{"id":"8f1c3a2e-1111-4a4a-9999-0123456789ab","strokes":[],"createdAt":60,"future":1}])");
    const auto list = SavedSignature::loadAll();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FALSE(list[0].kind.has_value()) << "no kind: treated as drawn by readers";
    EXPECT_EQ(list[0].createdAt, QDateTime(QDate(2001, 1, 1), QTime(0, 1), Qt::UTC));
}

TEST_F(SavedSignatureTest, UnreadableEntriesAreKeptAsideBeforeTheNextWrite)
{
    const char* damaged =
        R"([{"id":"8F1C3A2E-1111-4A4A-9999-0123456789AB","strokes":[]},{"id":"8F1C3A2E-2222-4A4A-9999-0123456789AB","strokes":[],"kind":"stamp"}])";
    store(damaged);
    // Loading finds one readable entry and the append adds another, which makes two. The "stamp"
    // entry is not carried into the new list, so the backup is the only place it survives.
    SavedSignature::append(drawn(1));
    EXPECT_EQ(SavedSignature::loadAll().size(), 2u);

    // The backup key carries a time stamp; find it through the settings file.
    QFile settingsFile(Settings::shared().filePath());
    ASSERT_TRUE(settingsFile.open(QIODevice::ReadOnly));
    // The last argument turns off exceptions; a parse failure gives a discarded value, which is
    // tested next.
    const Json all = Json::parse(settingsFile.readAll().toStdString(), nullptr, false);
    ASSERT_FALSE(all.is_discarded());
    bool found = false;
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (QString::fromStdString(it.key()).startsWith(QStringLiteral("SavedSignaturesJSON.unreadable-"))) {
            found = true;
            // The backup must contain the entry that could not be read, not just the ones that
            // could.
            EXPECT_NE(it.value().dump().find("stamp"), std::string::npos);
        }
    }
    EXPECT_TRUE(found) << "the damaged text survives under a backup key";

    // A clean library is replaced without another backup.
    SavedSignature::append(drawn(2));
    EXPECT_EQ(SavedSignature::loadAll().size(), 3u);
}

TEST_F(SavedSignatureTest, AppendStopsAtTwentyAndInsertDoesNot)
{
    std::vector<SavedSignature> list;
    // Nineteen entries leave room for exactly one more.
    for (int i = 0; i < 19; ++i)
        list.push_back(drawn(i));
    SavedSignature::saveAll(list);

    const SavedSignature twentieth = drawn(19);
    const auto after = SavedSignature::append(twentieth);
    ASSERT_EQ(after.size(), 20u);
    EXPECT_EQ(after.back(), twentieth);

    const QString before = stored();
    // A refusal gives no error: the caller gets the unchanged list and can tell only from its
    // contents.
    const auto refused = SavedSignature::append(drawn(20));
    EXPECT_EQ(refused.size(), 20u);
    EXPECT_EQ(stored(), before) << "a full library is left byte for byte";

    // Remove one, append a new one, put the removed one back: 21, then append refuses.
    const auto removed = SavedSignature::remove(after[3].id);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->index, 3);
    EXPECT_EQ(SavedSignature::append(drawn(21)).size(), 20u);
    // Insert ignores the limit, so an undo works even after the freed place was taken: 20 - 1 + 1
    // + 1 = 21. An append then finds the list over the limit and leaves it at 21.
    SavedSignature::insert(removed->entry, removed->index);
    EXPECT_EQ(SavedSignature::loadAll().size(), 21u);
    EXPECT_EQ(SavedSignature::loadAll()[3], removed->entry);
    EXPECT_EQ(SavedSignature::append(drawn(22)).size(), 21u);
}

TEST_F(SavedSignatureTest, RemoveAndInsertPositions)
{
    SavedSignature::saveAll({drawn(0), drawn(1), drawn(2)});
    const QString before = stored();
    EXPECT_FALSE(SavedSignature::remove(QUuid::createUuid()));
    EXPECT_EQ(stored(), before);

    const auto list = SavedSignature::loadAll();
    SavedSignature::insert(list[1], 0);
    EXPECT_EQ(SavedSignature::loadAll(), list) << "an id already stored is refused";

    struct Case {
        int index;
        size_t expectedAt;
    };
    // Positions are clamped to the list: with three entries, -5 becomes 0 and 99 becomes 3, the
    // end.
    for (const Case c : {Case{-5, 0}, Case{99, 3}, Case{1, 1}}) {
        // Restores the three entries, since the previous case left four.
        SavedSignature::saveAll(list);
        const SavedSignature extra = drawn(7);
        SavedSignature::insert(extra, c.index);
        const auto now = SavedSignature::loadAll();
        ASSERT_EQ(now.size(), 4u);
        EXPECT_EQ(now[c.expectedAt], extra) << c.index;
    }
}

TEST_F(SavedSignatureTest, ImageFileIsDeletedOnlyWhenNoStoredEntryNamesIt)
{
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
    const QString path = writeFile(name);
    // Both entries get their own id but share one file name.
    const SavedSignature a = image(name);
    SavedSignature b = image(name);
    SavedSignature::saveAll({a, b});

    SavedSignature::deleteImageFileIfUnused(a);
    EXPECT_TRUE(QFile::exists(path)) << "still stored";

    SavedSignature::remove(a.id);
    // Use is judged from the stored list, not from the entry passed in, so this call must come
    // after the removal to have any effect.
    SavedSignature::deleteImageFileIfUnused(a);
    EXPECT_TRUE(QFile::exists(path)) << "the other entry names the same file";

    SavedSignature::remove(b.id);
    SavedSignature::deleteImageFileIfUnused(b);
    EXPECT_FALSE(QFile::exists(path));
    SavedSignature::deleteImageFileIfUnused(b); // harmless the second time
}

TEST_F(SavedSignatureTest, StoredFileNamesNeverLeaveTheLibraryFolder)
{
    // A file beside the library folder that a crafted name points at.
    const QString outside = QDir(SavedSignature::libraryDirectory()).filePath(QStringLiteral("../victim.pdf"));
    {
        // The inner scope closes the file, so it is complete on disk before the deletions are
        // tried.
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    for (const QString& name : {QStringLiteral("../victim.pdf"), QStringLiteral("/etc/passwd"), QStringLiteral(".."),
                                QStringLiteral("")}) {
        const SavedSignature crafted = image(name);
        EXPECT_FALSE(SavedSignature::imageFilePath(crafted)) << name.toStdString();
        // No stored entry names these files, so the check for use would allow the deletion; only
        // the refusal of the name keeps the outside file in place.
        SavedSignature::deleteImageFileIfUnused(crafted);
    }
    EXPECT_TRUE(QFile::exists(outside));
    // A plain name resolves inside the folder even though no such file exists there.
    EXPECT_EQ(*SavedSignature::imageFilePath(image(QStringLiteral("A.png"))),
              QDir(SavedSignature::libraryDirectory()).filePath(QStringLiteral("A.png")));
}

TEST_F(SavedSignatureTest, LibraryFolderIsCreatedOnEveryCall)
{
    const QString dir = SavedSignature::libraryDirectory();
    EXPECT_TRUE(dir.endsWith(QStringLiteral("/SignatureLibrary")));
    // Removes the folder behind the library's back; the next call must bring it back and return
    // the same path.
    QDir(dir).removeRecursively();
    EXPECT_EQ(SavedSignature::libraryDirectory(), dir);
    EXPECT_TRUE(QDir(dir).exists());
}

TEST_F(SavedSignatureTest, StrokeBounds)
{
    struct Case {
        std::vector<std::vector<QPointF>> strokes;
        QRectF bounds;
    };
    // Empty strokes add nothing, and a single point gives a rectangle of no size at its position.
    // In the last case x runs from -2 to 10 and y from 1 to 8, hence 12 by 7.
    const Case cases[] = {
        {{}, QRectF()},
        {{{}, {}}, QRectF()},
        {{{{4, 5}}}, QRectF(4, 5, 0, 0)},
        {{{{4, 5}, {10, 1}}, {}, {{-2, 8}}}, QRectF(-2, 1, 12, 7)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SavedSignature::strokeBounds(c.strokes), c.bounds);
}
