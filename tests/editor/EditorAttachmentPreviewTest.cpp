// Opening a file attachment on the inserts controller previews its stored
// copy; a missing copy or a stored name that reaches outside the attachments
// folder opens nothing, and a file a PDF carries is never run.
#include "editor/EditorDocumentLoader.h"
#include "editor/EditorInsertsController.h"
#include "editor/panels/FilePreviewViewController.h"
#include "model/AnnotationStore.h"
#include "model/AttachmentStorageService.h"
#include "model/CommentAuthor.h"
#include "model/FileAttachAnnotation.h"
#include "platform/core/Settings.h"

#include "editor/SessionPieces.h"
#include "support/PdfFixtureBuilder.h"
#include "support/RawObjectsPdf.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace davu;

namespace {

// Each test opens the document it needs.
class EditorAttachmentPreviewTest : public ::testing::Test, public test::SessionPieces {
protected:
    // The view the sheets show over.
    QWidget host;
    EditorInsertsController inserts{session, toolState, &host, pageView};

    void SetUp() override { Settings::shared().setBoolean(QString::fromLatin1(CommentAuthor::askedKey), true); }
};

} // namespace

TEST_F(EditorAttachmentPreviewTest, onlyAStoredFileInsideTheFolderIsPreviewed)
{
    test::PdfFixtureBuilder pdf;
    pdf.addPages(2);
    open(QStringLiteral("d.pdf"), pdf.build());
    const QString folder = AttachmentStorageService().storageDirectory();
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile stored(folder + QStringLiteral("/abc.txt"));
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.write("notes");
    stored.close();
    // Files beside the folder and elsewhere that a name climbing out of it,
    // or a whole path, would reach.
    for (const QString& file :
         {QDir(folder).filePath(QStringLiteral("../secret.txt")), env.root() + QStringLiteral("/secret.txt")}) {
        QFile outside(file);
        ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
        outside.close();
    }

    FileAttachAnnotation attachment;
    attachment.pageIndex = 1;
    attachment.displayName = QStringLiteral("Notes.txt");
    const std::vector<std::pair<QString, bool>> cases = {
        {QStringLiteral("abc.txt"), true},
        {QStringLiteral("gone.txt"), false},
        {QStringLiteral("../secret.txt"), false},
        {QStringLiteral("../../secret.txt"), false},
        {env.root() + QStringLiteral("/secret.txt"), false},
    };
    for (const auto& [name, shown] : cases) {
        attachment.fileName = name;
        FilePreviewViewController* sheet = inserts.openFileMarker(attachment);
        EXPECT_EQ(sheet != nullptr, shown) << name.toStdString();
        if (sheet) {
            EXPECT_EQ(sheet->sheetTitle(), QStringLiteral("Notes.txt"));
            EXPECT_TRUE(FilePreviewViewController::infoLine(sheet->filePath(), 1).endsWith(
                QStringLiteral("attached on page 2")));
            sheet->cancelOperation();
        }
    }
}

// A desktop launcher a PDF carries (named with a path, as a hostile file may)
// opens its folder instead of itself.
TEST_F(EditorAttachmentPreviewTest, aLauncherInsideAPdfOpensItsFolderNotItself)
{
    const QByteArray launcher = "[Desktop Entry]\nType=Application\nExec=sh -c 'touch /tmp/ran'\n";
    const QByteArray pdf = test::rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [5 0 R] >>",
        test::rawStream(launcher, "/Type /EmbeddedFile"),
        "<< /Type /Annot /Subtype /FileAttachment /Rect [50 700 70 720] /F 4 /FS << /Type /Filespec "
        "/F (../../.local/share/applications/open.desktop) /EF << /F 4 0 R >> >> >>",
    });
    open(QStringLiteral("carrier.pdf"), pdf);
    loader.completeLoad();
    const auto& all = store().annotations();
    ASSERT_EQ(all.size(), 1u);
    const auto* attachment = all.front().as<FileAttachAnnotation>();
    ASSERT_TRUE(attachment);
    EXPECT_FALSE(attachment->fileName.contains(u'/'));
    FilePreviewViewController* sheet = inserts.openFileMarker(*attachment);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->displayName().contains(u'/'));
    QList<QUrl> opened;
    sheet->openURL = [&opened](const QUrl& url) {
        opened << url;
        return true;
    };
    sheet->openExternally();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front().toLocalFile(), AttachmentStorageService().storageDirectory());
    sheet->cancelOperation();
}
