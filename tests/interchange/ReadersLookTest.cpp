// Other programs' annotations saved without a drawing of their own: the
// model holds what their entries say, the editor draws them as readers do,
// and a change to one property writes that property, leaving the rectangle
// and flags as the file had them and readers' look in the rest.
#include "ImportFixtures.h"

#include "interchange/NativeOriginals.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "interchange/ReadersLook.h"
#include "platform/pdf/PdfObject.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
namespace Convert = davu::NativePDFAnnotationConverter;

namespace {

// The property each case judges, of the model and of readers' look.
QVariant judged(const AnyAnnotation& a)
{
    if (a.is<StickyNoteAnnotation>())
        return a.bounds();
    if (a.is<TextMarkupAnnotation>())
        return a.opacity();
    // Colour and width are joined into one string, so that a single comparison covers both.
    if (const FreeTextAnnotation* box = a.as<FreeTextAnnotation>())
        return box->borderColor ? QVariant(*box->borderColor + QStringLiteral(" %1").arg(box->borderWidth))
                                : QVariant(QStringLiteral("no frame"));
    return {};
}

NativeOriginals originalsOf(const std::vector<Convert::ExtractedAnnotation>& found)
{
    // Ties each model to the annotation it was read from. It has to be filled with the models as
    // extracted, before a test edits its own copies, because changes are judged against them.
    NativeOriginals originals;
    for (const Convert::ExtractedAnnotation& f : found)
        originals.add({f.model, f.source, f.folded});
    return originals;
}

} // namespace

TEST(ReadersLook, ModelsKeepTheirEntriesAndTheEditorDrawsThemAsReadersDo)
{
    const QByteArray blueText = "/Contents (words) /DA (/Helv 12 Tf 0 0 1 rg)";
    // The first value is what the model holds, the second what is drawn. The small note's model
    // grows from 24 to 40 points with its top edge fixed at 724, hence y = 684, while its icon
    // sits at 724 - 24 = 700. The large note's icon starts at 740 - 24 = 716. A text box frame
    // takes its colour from the text in /DA and its width from the file, or 1 where no border
    // entry exists; a width of 0 means no frame.
    const struct {
        const char* name;
        QByteArray annotation;
        QVariant model;
        QVariant drawn; // invalid: drawn as the model says
    } cases[] = {
        {"small note", annot("Text", "100 700 124 724"), QRectF(100, 684, 40, 40), QRectF(100, 700, 24, 24)},
        {"large note", annot("Text", "100 700 150 740"), QRectF(100, 700, 50, 40), QRectF(100, 716, 24, 24)},
        {"note with its own drawing", annot("Text", "100 700 150 740", "/AP << /N 5 0 R >>"),
         QRectF(100, 700, 50, 40), {}},
        {"highlight", annot("Highlight", "100 500 300 520", "/QuadPoints [100 520 300 520 100 500 300 500]"), 0.4,
         1.0},
        {"highlight with /CA", annot("Highlight", "100 500 300 520", "/QuadPoints [100 520 300 520 100 500 300 500] /CA 0.25"),
         0.25, {}},
        {"text box without border entries", annot("FreeText", "100 100 300 160", blueText), QStringLiteral("no frame"),
         QStringLiteral("#0000FF 1")},
        {"text box with a border", annot("FreeText", "100 100 300 160", blueText + " /Border [0 0 2]"),
         QStringLiteral("#000000 2"), QStringLiteral("#0000FF 2")},
        {"text box with no border", annot("FreeText", "100 100 300 160", blueText + " /BS << /W 0 >>"),
         QStringLiteral("no frame"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The form goes into each file but matters just to the case whose /AP names it.
        PdfDocument doc = openPdf(annotatedPdf({c.annotation}, {appearanceForm("0 0 1 rg 0 0 50 40 re f", "0 0 50 40")}));
        const auto found = Convert::extractWithSources(doc, nullptr);
        ASSERT_EQ(found.size(), 1u);
        const AnyAnnotation& model = found.front().model;
        EXPECT_EQ(judged(model), c.model);
        const AnnotationShowing showing = originalsOf(found).showing();
        const std::optional<AnyAnnotation> drawn = ReadersLook::drawn(model, showing);
        // An empty result means that the model is drawn as it stands. It becomes an invalid
        // QVariant here, which is what {} in the table compares equal to.
        EXPECT_EQ(drawn ? judged(*drawn) : QVariant(), c.drawn);
    }
}

// Readers' look follows what the user does: the note's icon moves with the
// note and a resized note shows at its size; a chosen opacity or frame is
// the user's.
TEST(ReadersLook, FollowsWhatTheUserChanged)
{
    PdfDocument doc = openPdf(annotatedPdf({
        annot("Text", "100 700 124 724"),
        annot("Highlight", "100 500 300 520", "/QuadPoints [100 520 300 520 100 500 300 500]"),
        annot("FreeText", "100 100 300 160", "/Contents (words) /DA (/Helv 12 Tf 0 0 1 rg)"),
    }));
    const auto found = Convert::extractWithSources(doc, nullptr);
    ASSERT_EQ(found.size(), 3u);
    const AnnotationShowing showing = originalsOf(found).showing();

    AnyAnnotation note = found[0].model;
    // The model box moves from (100, 684) to (110, 664), so its top edge is at 704 and the
    // 24-point icon starts at 680.
    note.base().bounds.translate(10, -20);
    EXPECT_EQ(ReadersLook::drawn(note, showing)->bounds(), QRectF(110, 680, 24, 24));
    // The size is no longer the 40 by 40 that was read, so the note's own rectangle is used in
    // full.
    note.base().bounds = QRectF(110, 660, 60, 60);
    EXPECT_EQ(ReadersLook::drawn(note, showing)->bounds(), QRectF(110, 660, 60, 60));

    AnyAnnotation highlight = found[1].model;
    // Changing the colour does not count as choosing an opacity: the model still holds the 0.4 it
    // was read with, yet 1.0 is drawn. Setting the opacity itself, below, makes the model's value
    // count.
    highlight.base().color = QStringLiteral("#00FF00");
    EXPECT_EQ(ReadersLook::drawn(highlight, showing)->opacity(), 1.0);
    highlight.base().opacity = 0.7;
    EXPECT_EQ(ReadersLook::drawn(highlight, showing)->opacity(), 0.7);

    AnyAnnotation box = found[2].model;
    // The frame has not been touched, so it follows the new text colour. Once the border is set
    // below, its own colour and width win over the text's.
    box.base().color = QStringLiteral("#FF0000");
    EXPECT_EQ(ReadersLook::drawn(box, showing)->as<FreeTextAnnotation>()->borderColor, QStringLiteral("#FF0000"));
    box.as<FreeTextAnnotation>()->borderColor = QStringLiteral("#00FF00");
    box.as<FreeTextAnnotation>()->borderWidth = 3;
    EXPECT_EQ(judged(*ReadersLook::drawn(box, showing)), QStringLiteral("#00FF00 3"));
}

// A recolour writes the colour: the note keeps the file's /Rect and /F, the
// highlight stays at full strength (no /CA) and the text box keeps readers'
// frame in its text's colour, as readers showed them before the change.
TEST(ReadersLook, ARecolourKeepsTheRectangleFlagsAndLookTheFileHad)
{
    // Runs on an upright and a turned page, because the rectangle must come back in the file's own
    // coordinates whatever /Rotate says.
    for (const int rotation : {0, 90}) {
        SCOPED_TRACE(rotation);
        const QByteArray rotate = "/Rotate " + QByteArray::number(rotation);
        // The objects are numbered in list order from 1, which makes the three annotations 4, 5
        // and 6, as /Annots says.
        PdfDocument doc = openPdf(rawObjectsPdf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + rotate + " /Annots [4 0 R 5 0 R 6 0 R] >>",
            annot("Text", "400 400 420 420", "/F 4 /C [1 0.8 0] /Contents (a note)"),
            annot("Highlight", "100 500 300 520", "/F 4 /C [1 1 0] /QuadPoints [100 520 300 520 100 500 300 500]"),
            annot("FreeText", "100 100 300 160", "/F 4 /Contents (words) /DA (/Helv 12 Tf 0 0 1 rg)"),
        }));
        const auto found = Convert::extractWithSources(doc, nullptr);
        ASSERT_EQ(found.size(), 3u);
        const NativeOriginals originals = originalsOf(found);
        std::vector<AnyAnnotation> models;
        for (const Convert::ExtractedAnnotation& f : found) {
            models.push_back(f.model);
            // Colour is the single property changed, so any other difference in the saved file
            // would come from the saving.
            models.back().base().color = QStringLiteral("#00FF00");
        }
        // The annotations that were read leave the document before the models are saved into it,
        // or the file would hold both.
        Convert::removeManagedAnnotations(doc, Convert::rebuiltTest(found));
        // Declared before the reopened document, so the folder is deleted after that document has
        // been closed.
        QTemporaryDir dir;
        const QString path = dir.filePath("recoloured.pdf");
        Convert::SaveOptions options;
        // Passed by address, so originals must live until the save is done. It is what lets the
        // save tell changed properties from those that still match the file.
        options.originals = &originals;
        ASSERT_TRUE(Convert::save(models, doc, path, options));

        PdfResult<PdfDocument> reopened = PdfDocument::openFile(path);
        ASSERT_TRUE(reopened.ok());
        QMap<QString, PdfObject> written;
        // Keeps the first annotation of each type; a later one of the same type would be ignored.
        for (const PdfAnnotation& a : reopened.value().page(0).annotations())
            if (!written.contains(a.type()))
                written.insert(a.type(), PdfObject::annotationDictionary(a));
        ASSERT_TRUE(written.contains(QStringLiteral("Text")));
        ASSERT_TRUE(written.contains(QStringLiteral("Highlight")));
        ASSERT_TRUE(written.contains(QStringLiteral("FreeText")));

        const PdfObject note = written.value(QStringLiteral("Text"));
        // This rectangle is 20 points wide, less than the box a small note's model is given, so
        // writing the model's bounds would enlarge the note.
        EXPECT_EQ(note.get(u"Rect").toNumbers(), (QList<double>{400, 400, 420, 420}));
        EXPECT_EQ(note.get(u"F").toInteger(), 4);
        EXPECT_EQ(note.get(u"C").toNumbers(), (QList<double>{0, 1, 0}));

        const PdfObject highlight = written.value(QStringLiteral("Highlight"));
        EXPECT_EQ(highlight.get(u"C").toNumbers(), (QList<double>{0, 1, 0}));
        // The model reads a highlight without /CA as 0.4; writing that value out would fade a mark
        // the user merely recoloured.
        EXPECT_FALSE(highlight.contains(u"CA")) << "at full strength, as readers showed it";
        EXPECT_EQ(highlight.get(u"F").toInteger(), 4);

        // The words' colour is the one changed; readers' frame follows it.
        ASSERT_TRUE(written.contains(QStringLiteral("Square")));
        // The file had no Square. The frame is saved as an annotation of its own beside the text
        // box, in the new colour of the words.
        EXPECT_EQ(written.value(QStringLiteral("Square")).get(u"C").toNumbers(), (QList<double>{0, 1, 0}));
        EXPECT_EQ(written.value(QStringLiteral("FreeText")).get(u"F").toInteger(), 4);
    }
}
