#include "FuzzBody.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Replays the fuzzer's seed corpus, and every input the fuzzer once crashed
// on, through the same code the fuzzer runs.
TEST(PdfRawCorpus, ReplaysEveryInput)
{
    const QDir dir(QStringLiteral(DAVU_SOURCE_DIR "/tests/pdfraw/corpus"));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << dir.path().toStdString();
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(davu::test::exercisePdfRaw(f.readAll())) << name.toStdString();
    }
}
