// The app's own stores live in its data folder; stores an earlier version
// left in the user's Documents are moved there once, and found there.
#include "model/AnnotationStorageService.h"
#include "model/ImageStorageService.h"
#include "model/StoreFolders.h"

#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace davu;

TEST(StoreFolders, StoresLiveInTheDataFolderAndOldOnesMoveThereOnce)
{
    test::TempEnvironment env;
    AnnotationStorageService sidecars;
    ImageStorageService images;
    for (const QString& folder : {sidecars.storageDirectory(), images.storageDirectory()}) {
        EXPECT_TRUE(folder.startsWith(env.dataHome() + QLatin1Char('/'))) << folder.toStdString();
        EXPECT_FALSE(folder.startsWith(env.documents()));
    }

    // What an earlier version left in Documents, with one name already taken
    // here by something else.
    const QString old = env.documents() + QStringLiteral("/PDFAnnotations");
    const QString oldImages = env.documents() + QStringLiteral("/PDFAnnotationImages");
    auto put = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const QString key = QString(64, QLatin1Char('a'));
    put(old + QLatin1Char('/') + key + QStringLiteral(".json"), R"({"annotations":[]})");
    put(oldImages + QStringLiteral("/IMG.png"), "png");
    put(oldImages + QStringLiteral("/TAKEN.png"), "old picture");
    put(images.storageDirectory() + QStringLiteral("/TAKEN.png"), "new picture");

    StoreFolders::moveFromDocuments();
    EXPECT_TRUE(QFileInfo::exists(sidecars.sidecarPath(key)));
    EXPECT_TRUE(QFileInfo::exists(images.storageDirectory() + QStringLiteral("/IMG.png")));
    EXPECT_FALSE(QFileInfo::exists(old));
    // The taken name: both kept, the old one where it was.
    EXPECT_TRUE(QFileInfo::exists(oldImages + QStringLiteral("/TAKEN.png")));
    QFile kept(images.storageDirectory() + QStringLiteral("/TAKEN.png"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "new picture");

    // Done once: a second start finds nothing more to move.
    StoreFolders::moveFromDocuments();
    EXPECT_TRUE(QFileInfo::exists(sidecars.sidecarPath(key)));
    EXPECT_FALSE(QFileInfo::exists(env.documents() + QStringLiteral("/PDFAnnotationAudio")));
}
