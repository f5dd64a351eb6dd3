/*
 * Runs three storage services against real files in a temporary environment. Sources go into a
 * scratch folder and are handed over by path, then judged by the returned name, what is left on
 * disk and what a later read gives. Attachments get fresh names, while recordings keep the one
 * they are given.
 */
#include "model/AttachmentStorageService.h"
#include "model/AudioStorageService.h"
#include "model/ImageStorageService.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace davu;

namespace {

// EXPECT rather than ASSERT, because a failed ASSERT returns no value. The file closes on return,
// so its bytes are flushed before a service reads them.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

class MediaTest : public ::testing::Test {
protected:
    // Must stay above scratch: members initialise in declaration order, so the environment exists
    // before the temporary path is read.
    test::TempEnvironment env;
    QString scratch = QDir::tempPath();
};

TEST_F(MediaTest, AttachmentsAreCopiedUnderNewNames)
{
    AttachmentStorageService files;
    const QString src = writeFile(scratch + "/report.PDF", "12345");
    const auto a = files.importFile(src, "report.PDF");
    const auto b = files.importFile(src, "report.PDF");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(QRegularExpression("^[0-9A-F-]{36}\\.PDF$").match(a->first).hasMatch()) << a->first.toStdString();
    EXPECT_NE(a->first, b->first);
    EXPECT_EQ(a->second, 5);
    EXPECT_TRUE(QFile::exists(src));
    const auto plain = files.importFile(writeFile(scratch + "/README", "x"), "README");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->first.size(), 36);
    EXPECT_FALSE(files.importFile(scratch + "/missing", "missing"));
}

TEST_F(MediaTest, RecordingsReplaceByNameAndNamesMustBeBare)
{
    AudioStorageService audio;
    EXPECT_EQ(audio.storeRecording(writeFile(scratch + "/r1.m4a", "first"), "A.m4a"), QString("A.m4a"));
    const QString second = writeFile(scratch + "/r2.m4a", "second");
    EXPECT_EQ(audio.storeRecording(second, "A.m4a"), QString("A.m4a"));
    // Storing a recording uses up its source, whereas an imported attachment's source stays.
    EXPECT_FALSE(QFile::exists(second));
    QFile stored(*audio.pathForName("A.m4a"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), "second");
    for (const char* bad : {"../A.m4a", "sub/A.m4a", "..", ".", "", "a\\b"}) {
        SCOPED_TRACE(bad);
        // The source is rewritten for each name, so a refusal comes from the name and not from a
        // missing file.
        EXPECT_FALSE(audio.storeRecording(writeFile(scratch + "/r3.m4a", "x"), bad));
    }
}

TEST_F(MediaTest, ImagesLoadOnceFoundAndRefuseOutsideNames)
{
    ImageStorageService images;
    // This miss must not be remembered: the same name has to load once the file exists.
    EXPECT_FALSE(images.loadImage("pic.png"));
    QImage img(4, 3, QImage::Format_ARGB32);
    img.fill(Qt::blue);
    ASSERT_TRUE(img.save(images.storageDirectory() + "/pic.png"));
    const auto first = images.loadImage("pic.png");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), QSize(4, 3));
    QImage other(8, 8, QImage::Format_ARGB32);
    other.fill(Qt::red);
    ASSERT_TRUE(other.save(images.storageDirectory() + "/pic.png"));
    EXPECT_EQ(images.loadImage("pic.png")->size(), QSize(4, 3)); // cached
    ASSERT_TRUE(img.save(scratch + "/outside.png"));
    EXPECT_FALSE(images.loadImage("../outside.png"));
    EXPECT_FALSE(images.loadImage(scratch + "/outside.png"));
}

} // namespace
