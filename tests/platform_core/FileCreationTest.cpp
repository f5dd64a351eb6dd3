#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/xattr.h>

#include "platform/core/FileCreation.h"
#include "platform/core/Paths.h"
#include "platform/core/SaveScratchFile.h"
#include "support/FailingWrites.h"
#include "support/TempEnvironment.h"

using namespace davu;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// A document replaced by a save (a new file renamed over it, or a whole
// write through a save file) keeps the creation time it had, which the file
// system alone would give as the save's.
TEST(FileCreation, ASaveKeepsTheDocumentsCreationTime)
{
    test::TempEnvironment env;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString probe = dir.filePath(QStringLiteral("probe"));
    ASSERT_TRUE(writeFile(probe, "x"));
    if (::setxattr(QFile::encodeName(probe).constData(), "user.davu.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << "this file system keeps no extended attributes";

    const QDateTime longAgo = QDateTime::fromMSecsSinceEpoch(981173100000); // 2001-02-03
    const QString document = dir.filePath(QStringLiteral("Report.pdf"));
    ASSERT_TRUE(writeFile(document, "first"));
    FileCreation::carry(longAgo, document); // as a save made long ago left it
    ASSERT_EQ(FileCreation::of(document), longAgo);

    // Replaced by a file written beside it: made without a name, or with
    // one where the file system needs it.
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        test::FailingWrites writes(named ? test::FailingWrites::namedOnly() : WriteFaults::Answer());
        FileError error;
        auto replacement = SaveScratchFile::create(Paths::replacementFolder(document), QStringLiteral("Report.pdf"),
                                                   SaveScratchFile::Kind::replacement, &error);
        ASSERT_TRUE(replacement) << error.description.toStdString();
        ASSERT_TRUE(replacement->write("second"));
        ASSERT_TRUE(replacement->publish(document));
        EXPECT_EQ(FileCreation::of(document), longAgo);
    }

    // Replaced whole from bytes.
    ASSERT_TRUE(Paths::writeFileAtomically(document, "third"));
    EXPECT_EQ(FileCreation::of(document), longAgo);

    // A new file has the file system's own birth time, or none.
    const QString fresh = dir.filePath(QStringLiteral("fresh.pdf"));
    ASSERT_TRUE(Paths::writeFileAtomically(fresh, "new"));
    const std::optional<QDateTime> born = FileCreation::of(fresh);
    if (born)
        EXPECT_GT(*born, longAgo);
}
