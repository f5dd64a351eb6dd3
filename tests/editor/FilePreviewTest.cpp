// The file preview sheet: what it previews, its description line, that a
// program attached to a PDF is never run, and saving a copy over a file.
#include "editor/FilePreviewViewController.h"

#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QUrl>

#include <gtest/gtest.h>

using namespace davu;
using Preview = FilePreviewViewController;

namespace {

// Returns the path it was given, so a file can be written inside a table of cases. An existing
// file is replaced.
QString filePreviewWrite(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // The owner's run permission is added to those the file already has, so it stays readable.
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return path;
}

class FilePreviewTest : public ::testing::Test {
protected:
    test::TempEnvironment env;
    QString at(const QString& name) const { return env.root() + QLatin1Char('/') + name; }
    // Writes the same small picture on each call, so asking for it twice in one test is harmless.
    QString png()
    {
        QImage image(20, 10, QImage::Format_ARGB32);
        image.fill(Qt::red);
        image.save(at(QStringLiteral("p.png")));
        return at(QStringLiteral("p.png"));
    }
};

} // namespace

TEST_F(FilePreviewTest, previewKindFollowsTheContent)
{
    // The binary case passes its length of 5 because its first byte is zero, where a plain string
    // would end.
    const std::vector<std::pair<QString, Preview::PreviewKind>> cases = {
        {filePreviewWrite(at(QStringLiteral("a.pdf")), test::PdfFixtureBuilder().addPages(1).build()),
         Preview::PreviewKind::pdf},
        {png(), Preview::PreviewKind::image},
        {filePreviewWrite(at(QStringLiteral("n.txt")), "hello\n"), Preview::PreviewKind::text},
        {filePreviewWrite(at(QStringLiteral("b.bin")), QByteArray("\x00\x01\x02\xff\xfe", 5)),
         Preview::PreviewKind::other},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(Preview::previewKind(path), kind) << path.toStdString();
}

TEST_F(FilePreviewTest, pagesAndPicturesAreShownOnceLoaded)
{
    const QString pdf = filePreviewWrite(at(QStringLiteral("a.pdf")), test::PdfFixtureBuilder().addPages(2).build());
    const QString text = filePreviewWrite(at(QStringLiteral("n.txt")), "hello\n");
    // The header makes this count as a PDF, so the sheet gets a preview label, but there is no
    // page in it to draw.
    const QString broken = filePreviewWrite(at(QStringLiteral("broken.pdf")), "%PDF-1.7\nnot really");
    struct Case {
        QString path;
        bool hasLabel;
        QSize picture; // device-independent size once loaded; empty: the icon stays
    };
    // Height decides for the letter page: 378 / 792 is about 0.477, and 612 times that is 292,
    // well within the width of 688.
    const std::vector<Case> cases = {
        {pdf, true, QSize(292, 378)},   // 612 × 792 fitted into 688 × 378
        {png(), true, QSize(20, 10)},   // never enlarged
        {text, false, QSize()},
        {broken, true, QSize()},
    };
    for (const Case& c : cases) {
        Preview sheet(c.path, QStringLiteral("Shown"));
        ASSERT_NE(sheet.view(), nullptr);
        ASSERT_EQ(sheet.previewLabel() != nullptr, c.hasLabel) << c.path.toStdString();
        if (!c.hasLabel)
            continue;
        // Read before any events run, while the label still shows the icon, so the broken file has
        // something to be compared with.
        const QSize icon = sheet.previewLabel()->pixmap().deviceIndependentSize().toSize();
        QElapsedTimer waited;
        waited.start();
        // Loading finishes through the event loop, so events are run in short turns for at most
        // ten seconds. The broken file must become ready too, or the sheet would wait for ever.
        while (!sheet.previewReady() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(sheet.previewReady()) << c.path.toStdString();
        const QSize shown = sheet.previewLabel()->pixmap().deviceIndependentSize().toSize();
        if (c.picture.isEmpty()) {
            EXPECT_EQ(shown, icon) << c.path.toStdString();
        } else {
            EXPECT_NEAR(shown.height(), c.picture.height(), 12) << c.path.toStdString();
            EXPECT_NEAR(shown.width(), c.picture.width(), 12) << c.path.toStdString();
        }
    }
}

TEST_F(FilePreviewTest, infoLineJoinsTheKnownParts)
{
    // With decimal units 2000 bytes read as 2.0 kB. Page numbers go in counted from zero, so 0 is
    // written as page 1.
    const QString text = filePreviewWrite(at(QStringLiteral("n.txt")), QByteArray(2000, 'x'));
    const QString library = Preview::infoLine(text, std::nullopt);
    // Exactly one separator means two parts, so nothing is added when no page is given.
    EXPECT_EQ(library.count(QStringLiteral(" · ")), 1) << library.toStdString(); // type and size
    EXPECT_TRUE(library.contains(QStringLiteral("2.0 kB"))) << library.toStdString();
    EXPECT_TRUE(Preview::infoLine(text, 0).endsWith(QStringLiteral(" · attached on page 1")));
    // Neither type nor size known: nothing but the page part.
    EXPECT_EQ(Preview::infoLine(at(QStringLiteral("missing")), std::nullopt), QString());
    // A part that stands alone gets no separator in front of it; index 4 becomes page 5.
    EXPECT_EQ(Preview::infoLine(at(QStringLiteral("missing")), 4), QStringLiteral("attached on page 5"));
}

TEST_F(FilePreviewTest, programsAreNeverHandedToTheDesktop)
{
    struct Case {
        QString name;
        QByteArray bytes;
        bool executable;
        bool safe;
    };
    // Each refusal has its own ground: the run permission on a harmless name, the desktop and
    // script files without that permission, and a program header in a file with no suffix. The
    // "\x7f" literal is kept apart from "ELF" because the E would otherwise be read as another hex
    // digit.
    const std::vector<Case> cases = {
        {QStringLiteral("n.txt"), "notes", false, true},
        {QStringLiteral("run.txt"), "notes", true, false},
        {QStringLiteral("launch.desktop"), "[Desktop Entry]\nExec=rm -rf ~\n", false, false},
        {QStringLiteral("script.sh"), "#!/bin/sh\necho hi\n", false, false},
        {QStringLiteral("tool"), QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(64, '\0'), false, false},
    };
    for (const Case& c : cases) {
        const QString path = filePreviewWrite(at(c.name), c.bytes, c.executable);
        EXPECT_EQ(Preview::isSafeToOpenExternally(path), c.safe) << c.name.toStdString();
        Preview sheet(path, c.name);
        QList<QUrl> opened;
        // Takes the place of the desktop call, so nothing is launched and the test sees which
        // address would have been opened.
        sheet.openURL = [&opened](const QUrl& url) {
            opened << url;
            return true;
        };
        sheet.openExternally();
        ASSERT_EQ(opened.size(), 1);
        // A refused file is not simply ignored: the folder that holds it is opened instead, still
        // with a single call.
        EXPECT_EQ(opened[0].toLocalFile(), c.safe ? path : env.root()) << c.name.toStdString();
    }
}

TEST_F(FilePreviewTest, saveCopyReplacesTheChosenFileAndProposesTheDisplayName)
{
    const QString source = filePreviewWrite(at(QStringLiteral("src.txt")), "new content");
    // The old text is longer than the new one, so any part of it left behind after the copy would
    // show up in the comparison.
    const QString target = filePreviewWrite(at(QStringLiteral("old.txt")), "old content that is longer");
    Preview sheet(source, QStringLiteral("Report.txt"));
    QString proposed;
    // Stands in for the save dialog: it notes the proposed name and answers with a file that
    // already exists.
    sheet.askSavePath = [&](const QString& name) {
        proposed = name;
        return target;
    };
    sheet.saveCopy();
    EXPECT_EQ(proposed, QStringLiteral("Report.txt"));
    QFile copy(target);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("new content"));
    // Saving onto the file itself keeps it.
    EXPECT_TRUE(sheet.copyTo(source));
    // Here source and target are one file. Clearing the target before copying would lose the only
    // content, so it is read back from disk to prove it is still there.
    QFile same(source);
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    EXPECT_EQ(same.readAll(), QByteArray("new content"));
}
