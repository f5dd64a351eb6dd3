/*
 * Proves two helpers that other tests rest on. One test has qpdf check a compressed file that
 * mixes a rotated, cropped page, a page whose media box starts off the origin and carries an
 * image, and two added pages. The other holds a temporary environment in an inner scope and
 * compares the standard paths inside it, and HOME after it.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "support/ExternalTools.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

using davu::test::FixturePage;
using davu::test::PdfFixtureBuilder;

namespace {

// The fixtures must be PDFs other tools accept, or every test built on them
// proves nothing.
TEST(PdfFixtureBuilder, WritesFilesQpdfAccepts)
{
    DAVU_REQUIRE_TOOLS("qpdf");
    const QString qpdf = davu::test::findTool(QStringLiteral("qpdf"));
    QTemporaryDir dir;
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    FixturePage rotated;
    rotated.size = {300, 200};
    rotated.rotate = 90;
    rotated.cropBox = QRectF(10, 10, 200, 150);
    rotated.lines = {QStringLiteral("Hello (world)")};
    FixturePage offset;
    offset.mediaBox = QRectF(-50, 100, 400, 500);
    offset.image = img;
    const QString path = dir.filePath(QStringLiteral("f.pdf"));
    ASSERT_TRUE(PdfFixtureBuilder().addPage(rotated).addPage(offset).addPages(2).setCompressContent(true)
                    .setInfo(QStringLiteral("T")).writeTo(path));
    QProcess p;
    p.start(qpdf, {QStringLiteral("--check"), path});
    ASSERT_TRUE(p.waitForFinished(-1));
    // gtest evaluates the streamed message only when the check fails, so on success the output is
    // still unread for the next line.
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().constData();
    EXPECT_TRUE(p.readAllStandardOutput().contains("No syntax or stream encoding errors"));
}

TEST(TempEnvironment, RedirectsHomeAndRestores)
{
    const QByteArray before = qgetenv("HOME");
    {
        // The scope ends before HOME is read again, so the destructor has run by then.
        davu::test::TempEnvironment env;
        EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), env.documents());
        EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).startsWith(env.root()));
    }
    EXPECT_EQ(qgetenv("HOME"), before);
}

} // namespace
