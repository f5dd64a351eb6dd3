// The clipboard record of copied annotations: what it carries, what it
// accepts back, and that media names from outside stay bare file names.
#include "editor/AnnotationClip.h"

#include "model/AnnotationDuplicate.h"
#include "model/SampleAnnotations.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <memory>

using namespace davu;

// Sends sample annotations through make, encode and decode and compares what comes back with what
// went in; the encoded bytes are also what mimeData carries. Input that decode refuses as a whole
// gives an empty optional, while an entry it cannot take is dropped and the record around it still
// decodes. The tests share no state, so they can run alone or in any order.
TEST(AnnotationClipTest, RoundTripKeepsEveryKindInOrder)
{
    const auto samples = test::sampleAnnotations(2);
    const auto clip = AnnotationClip::make(samples, QStringLiteral("/docs/a.pdf"));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->sourcePage, 2);
    const auto bytes = clip->encode();
    ASSERT_TRUE(bytes);
    const auto back = AnnotationClip::decode(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->sourceFile, QStringLiteral("/docs/a.pdf"));
    EXPECT_EQ(back->sourcePage, 2);
    EXPECT_EQ(back->annotations(), samples);
}

TEST(AnnotationClipTest, SourceFileIsLeftOutWithoutAFile)
{
    const auto clip = AnnotationClip::make(test::sampleAnnotations(), std::nullopt);
    ASSERT_TRUE(clip);
    // The raw bytes are searched for the key itself, because a key written with an empty value
    // could still decode to no file and pass the check after it.
    const QByteArray bytes = *clip->encode();
    EXPECT_FALSE(bytes.contains("sourceFile"));
    EXPECT_FALSE(AnnotationClip::decode(bytes)->sourceFile);
}

TEST(AnnotationClipTest, DecodeNeedsItemsAndPageAndSkipsBadItems)
{
    const struct {
        const char* name;
        QByteArray json;
        bool decodes;
        // Entries expected in the decoded clip; not looked at where decodes is false.
        size_t items;
    } cases[] = {
        {"not json", "{nope", false, 0},
        {"no items", R"({"sourcePage":0})", false, 0},
        {"no page", R"({"items":[]})", false, 0},
        {"page as text", R"({"items":[],"sourcePage":"0"})", false, 0},
        {"extra keys ignored", R"({"items":[],"sourcePage":1,"other":true})", true, 0},
        {"bad wrapper skipped", R"({"items":[{"type":"nope","data":"AA=="}],"sourcePage":1})", true, 0},
    };
    for (const auto& c : cases) {
        const auto clip = AnnotationClip::decode(c.json);
        EXPECT_EQ(clip.has_value(), c.decodes) << c.name;
        if (clip) {
            EXPECT_EQ(clip->items.size(), c.items) << c.name;
        }
    }
}

TEST(AnnotationClipTest, MediaNamesFromOutsideMustBeBare)
{
    auto samples = test::sampleAnnotations();
    auto image = std::find_if(samples.begin(), samples.end(), [](const AnyAnnotation& a) { return a.is<ImageAnnotation>(); });
    // Fatal, because *image in the loop below would dereference the end iterator if the samples
    // held no image.
    ASSERT_NE(image, samples.end());
    const struct {
        QString name;
        bool kept;
    } cases[] = {
        {QStringLiteral("picture.png"), true},  {QStringLiteral("../../.ssh/id_rsa"), false},
        {QStringLiteral("/etc/passwd"), false}, {QStringLiteral(".."), false},
        {QStringLiteral("a\\b.png"), false},
    };
    for (const auto& c : cases) {
        AnyAnnotation edited = *image;
        edited.as<ImageAnnotation>()->imageFileName = c.name;
        const auto clip = AnnotationClip::make({edited}, std::nullopt);
        ASSERT_TRUE(clip);
        // make still gives a clip for a bad name, so the refusal shows only after decode: one
        // annotation comes back for "picture.png", none for "a\b.png", whose backslash rules it
        // out although it has no slash.
        EXPECT_EQ(AnnotationClip::decode(*clip->encode())->annotations().size(), c.kept ? 1u : 0u)
            << c.name.toStdString();
    }
}

TEST(AnnotationClipTest, ClipboardContentsOfferPlainTextOnlyWhenThereIsText)
{
    const auto samples = test::sampleAnnotations();
    const QByteArray bytes = *AnnotationClip::make(samples, std::nullopt)->encode();
    std::unique_ptr<QMimeData> withText(AnnotationClip::mimeData(bytes, plainTextOfAnnotations(samples)));
    EXPECT_EQ(withText->data(AnnotationClip::mimeType()), bytes);
    EXPECT_EQ(withText->text(), QStringLiteral("Meeting notes\nline two / path\nCheck"));
    // An empty string stands for no text: the record must then go without a text format, not with
    // an empty one.
    std::unique_ptr<QMimeData> without(AnnotationClip::mimeData(bytes, QString()));
    EXPECT_FALSE(without->hasText());
}
