#include "FuzzBody.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Replays the fuzzer's seed corpus, and every input the fuzzer once crashed
// on, through the same code the fuzzer runs.
TEST(PdfRawCorpus, ReplaysEveryInput)
{
    const QByteArray root = qgetenv("DAVU_SOURCE_DIR");
    const QDir dir(root.isEmpty() ? QStringLiteral(__FILE__).section(QLatin1Char('/'), 0, -2) + QStringLiteral("/corpus")
                                  : QString::fromLocal8Bit(root) + QStringLiteral("/tests/pdfraw/corpus"));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty()) << dir.path().toStdString();
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(davu::test::exercisePdfRaw(f.readAll())) << name.toStdString();
    }
}
