// What a document brings from outside (odd UTF-16, dates past the calendar)
// comes through open, save and reopen with its sidecar; a damaged sidecar
// never costs the document its annotations or crashes the open.
#include "SavePieces.h"
#include "model/AnnotationStore.h"
#include "model/FreeTextAnnotation.h"
#include "model/ShapeAnnotation.h"
#include "model/StickyNoteAnnotation.h"
#include "platform/pdf/PdfDocument.h"
#include "support/RawObjectsPdf.h"
#include "support/TempEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

using namespace davu;

namespace {

// A square, a text box and a note whose texts are UTF-16 with halves of
// surrogate pairs or a little-endian mark, and whose dates cannot be held.
QByteArray hostilePdf()
{
    return test::rawObjectsPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R 5 0 R 6 0 R] >>",
        "<< /Type /Annot /Subtype /Square /Rect [100 100 200 200] /C [1 0 0] /F 4 /NM (sq) "
        "/T <FEFFD800D800D8000041> /Subj <FEFFDC00> /Contents <FFFE4100> "
        "/M (D:99999999999999+99'99') /CreationDate (D:) >>",
        "<< /Type /Annot /Subtype /FreeText /Rect [100 300 300 360] /F 4 /NM (ft) /DA (/Helv 12 Tf 0 g) "
        "/Contents <FFFE41003DD800DE42000000> /T <FFFE00DC> /M (D:99991231235959-01'00') >>",
        "<< /Type /Annot /Subtype /Text /Rect [400 400 420 420] /F 4 /NM (tx) "
        "/Contents <FEFF0041DBFF> /CreationDate (D:20240131235959+07'00') >>",
    });
}

struct Texts {
    std::optional<QString> author;
    std::optional<QString> subject;
    QString text;
    bool operator==(const Texts&) const = default;
};

std::vector<Texts> textsOf(const AnnotationStore& store)
{
    std::vector<Texts> out;
    for (const AnyAnnotation& a : store.annotations()) {
        Texts t{a.author(), a.subject(), {}};
        if (const auto* box = a.as<FreeTextAnnotation>())
            t.text = box->text;
        if (const auto* note = a.as<StickyNoteAnnotation>())
            t.text = note->text;
        out.push_back(t);
    }
    std::sort(out.begin(), out.end(), [](const Texts& x, const Texts& y) { return x.text < y.text; });
    return out;
}

class EditorSidecarRoundTrip : public ::testing::Test {
protected:
    test::TempEnvironment env;
    QString path = env.root() + QStringLiteral("/hostile.pdf");

    void SetUp() override
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(hostilePdf());
    }

    std::unique_ptr<test::SavePieces> openForSaving()
    {
        auto editor = std::make_unique<test::SavePieces>();
        editor->open(path);
        return editor;
    }

    QString sidecarOf(test::SavePieces& editor) const
    {
        const auto& storage = *editor.session.storageService;
        return storage.sidecarPath(storage.documentKey(path));
    }
};

} // namespace

TEST_F(EditorSidecarRoundTrip, OddTextsAndDatesSurviveSaveAndReopen)
{
    const QString fffd(QChar::ReplacementCharacter);
    // In the order of their texts: the square, the text box, the note.
    const std::vector<Texts> expected{
        {fffd + fffd + fffd + "A", fffd, {}},
        {fffd, std::nullopt, QStringLiteral(u"A\U0001F600B") + QChar(0)},
        {std::nullopt, std::nullopt, QStringLiteral("A") + fffd},
    };
    const auto first = openForSaving();
    ASSERT_EQ(first->store().annotations().size(), 3u);
    const std::vector<Texts> imported = textsOf(first->store());
    for (size_t i = 0; i < imported.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(imported[i].author, expected[i].author);
        EXPECT_EQ(imported[i].subject, expected[i].subject);
        EXPECT_EQ(imported[i].text, expected[i].text);
    }
    // The unusable dates read as absent: the annotations keep dates a sidecar holds.
    for (const AnyAnnotation& a : first->store().annotations()) {
        EXPECT_LE(a.modifiedAt().date().year(), 9999);
        EXPECT_LE(a.createdAt().date().year(), 9999);
    }
    ASSERT_TRUE(first->save.saveInPlaceAfterLoad());

    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        testing::internal::CaptureStdout();
        const auto again = openForSaving();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("Failed to load sidecar"), std::string::npos) << out;
        EXPECT_EQ(again->loader.lastLoad().source, AnnotationSource::sidecar);
        EXPECT_TRUE(QFile::exists(sidecarOf(*again)));
        EXPECT_EQ(textsOf(again->store()), imported);
        ASSERT_TRUE(again->save.saveInPlaceAfterLoad());
    }
    EXPECT_TRUE(QDir(env.root()).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files).isEmpty());
}

// A sidecar nested tens of thousands deep in the data folder: the open reads
// the PDF's own annotations, the damaged file is moved aside, a save writes a
// sound one.
TEST_F(EditorSidecarRoundTrip, DeeplyNestedSidecarFallsBackToTheDocument)
{
    const int deep = 50000;
    {
        const auto probe = openForSaving();
        QFile f(sidecarOf(*probe));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"pdfFileName\":\"hostile.pdf\",\"annotations\":[" + QByteArray(deep, '[') + QByteArray(deep, ']') +
                "]}");
    }
    const auto editor = openForSaving();
    EXPECT_TRUE(editor->loader.lastLoad().unreadableSidecar);
    EXPECT_EQ(editor->loader.lastLoad().source, AnnotationSource::native);
    EXPECT_EQ(editor->store().annotations().size(), 3u);
    const QString sidecar = sidecarOf(*editor);
    EXPECT_FALSE(QFile::exists(sidecar));
    EXPECT_EQ(QDir(QFileInfo(sidecar).absolutePath()).entryList({QStringLiteral("*.unreadable-*")}, QDir::Files).size(),
              1);
    ASSERT_TRUE(editor->save.saveInPlaceAfterLoad());
    EXPECT_EQ(openForSaving()->loader.lastLoad().source, AnnotationSource::sidecar);
}
