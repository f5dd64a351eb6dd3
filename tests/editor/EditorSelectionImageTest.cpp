// The selection saved as a picture beside the document, and an image
// annotation given a new picture.
#include "editor/EditorSelectionImage.h"
#include "model/AnnotationStore.h"
#include "model/ImageAnnotation.h"
#include "model/ShapeAnnotation.h"
#include "strings/Strings.h"

#include "editor/SessionPieces.h"
#include "support/PdfFixtureBuilder.h"

#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

using namespace davu;

namespace {

// Drives the two picture commands against a one-page document opened afresh for each test. The
// selection reaches the code through a callback, file choices are answered by lambdas in place of
// dialogs, and results are read back from the disk, the store and the collected toasts. A test
// fills the store and sets its chooser before it starts the command.
class EditorSelectionImageTest : public ::testing::Test {
protected:
    test::SessionPieces pieces;
    // Built from the session and page view of pieces, so it has to stay declared after it.
    EditorSelectionImage selectionImage{pieces.session, &pieces.pageView};
    std::vector<AnyAnnotation> selected;
    QStringList toasts;

    void SetUp() override
    {
        pieces.open(QStringLiteral("a.pdf"), test::PdfFixtureBuilder().addPages(1).build());
        // Reads the member at each call, so a test can set selected after SetUp has run.
        selectionImage.selectedAnnotations = [this] { return selected; };
        selectionImage.registerCommands(pieces.commands);
        QObject::connect(&selectionImage, &EditorSelectionImage::toastRequested,
                         [this](const QString& message) { toasts.append(message); });
    }
    AnnotationStore& store() const { return pieces.store(); }
};

} // namespace

TEST_F(EditorSelectionImageTest, SelectionIsSavedAsAPictureUnderANumberedName)
{
    ShapeAnnotation shape;
    // Assigns only the base part, page and bounds included; the shape's own fields keep their
    // defaults.
    static_cast<AnnotationBase&>(shape) = AnnotationBase::fresh(0, QRectF(100, 100, 80, 40));
    store().addAnnotations({AnyAnnotation(shape)});
    selected = {AnyAnnotation(shape)};
    QString proposed;
    selectionImage.chooseImagePath = [&proposed](const QString& path) -> std::optional<QString> {
        // Kept outside the lambda because the checks below open the file at this path.
        proposed = path;
        return path;
    };
    ASSERT_TRUE(pieces.commands.runCommand(CommandId::saveAnnotationAsImage));
    EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("a-annotation-1.png"));
    QImage saved(proposed);
    ASSERT_FALSE(saved.isNull());
    // The box is 80 points wide, so three pixels per point give about 240; two would give 160 and
    // fail.
    EXPECT_GT(saved.width(), 200); // three pixels per point
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Image saved: a-annotation-1.png")});
    // The next proposal skips the name just used.
    EXPECT_EQ(selectionImage.proposedImageFileName(), QStringLiteral("a-annotation-2.png"));
}

TEST_F(EditorSelectionImageTest, ImageIsReplacedKeepingItsWidthAndTakingTheNewShape)
{
    ImageAnnotation image;
    static_cast<AnnotationBase&>(image) = AnnotationBase::fresh(0, QRectF(100, 100, 100, 50));
    image.imageFileName = QStringLiteral("old.png");
    // Twice as wide as high, like the 100 by 50 bounds, so a square replacement has to change the
    // height.
    image.originalSize = QSizeF(200, 100);
    store().addAnnotations({AnyAnnotation(image)});
    const QString picture = pieces.env.root() + QStringLiteral("/new.png");
    QImage square(40, 40, QImage::Format_ARGB32);
    square.fill(Qt::red);
    ASSERT_TRUE(square.save(picture));
    selectionImage.chooseReplacementImage = [picture]() -> std::optional<QString> { return picture; };
    selectionImage.replaceImage(image);
    // Looked up again by id, since the replacement is checked in the store and not in the local
    // image.
    const auto after = store().annotationWithID(image.id);
    ASSERT_TRUE(after);
    const auto* replaced = after->as<ImageAnnotation>();
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced->imageFileName, QStringLiteral("old.png"));
    EXPECT_TRUE(replaced->imageFileName.endsWith(QStringLiteral(".png")));
    EXPECT_EQ(replaced->bounds.width(), 100);
    // Width 100 times 40/40 gives 100, where the old shape gave 50.
    EXPECT_EQ(replaced->bounds.height(), 100); // the new picture's square shape
    EXPECT_EQ(store().undoManager().undoActionName(), Strings::selectionReplaceImage());
}
