// The programs the tests check their output with are named in the set-up
// list, by a package tools/setup.sh really installs: a program missing from
// that list would only skip on CI instead of failing.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "support/ExternalTools.h"

namespace davu::test {

TEST(ExternalTools, EveryCheckerComesFromAPackageTheSetUpInstalls)
{
    QFile script(QStringLiteral(DAVU_SOURCE_DIR "/tools/setup.sh"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    for (const char* program : {"qpdf", "mutool", "pdftoppm", "pdftocairo", "pdftotext", "pdfinfo", "pdfdetach", "gs",
                                "img2pdf", "python3", "unzip", "Xvfb", "ffprobe"}) {
        SCOPED_TRACE(program);
        const QString package = setupPackageFor(QString::fromLatin1(program));
        ASSERT_FALSE(package.isEmpty());
        const QRegularExpression listed(QStringLiteral("(^|\\s)") + QRegularExpression::escape(package)
                                        + QStringLiteral("(\\s|$)"),
                                        QRegularExpression::MultilineOption);
        EXPECT_TRUE(listed.match(text).hasMatch()) << package.toStdString();
    }
}

} // namespace davu::test
