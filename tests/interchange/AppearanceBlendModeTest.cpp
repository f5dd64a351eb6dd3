// The blend mode an appearance paints with, as other programs write it.
#include <gtest/gtest.h>

#include "ImportFixtures.h"
#include "interchange/AppearanceBlendMode.h"

using namespace davu;
using namespace davu::test;

namespace {

// A highlight whose appearance (object 5) has the given content and
// graphics states, and may draw object 6, a form of `formContent`.
BlendMode blendOf(const QByteArray& content, const QByteArray& states, const QByteArray& formContent = {},
                  const QByteArray& formStates = "<< >>")
{
    QByteArray resources = "<< /ExtGState " + states;
    QList<QByteArray> extra;
    if (!formContent.isEmpty())
        resources += " /XObject << /Fm0 6 0 R >>";
    resources += " >>";
    extra << appearanceForm(content, "0 0 100 20", resources);
    if (!formContent.isEmpty())
        extra << appearanceForm(formContent, "0 0 100 20", "<< /ExtGState " + formStates + " >>");
    OneAnnotation one(annot("Highlight", "0 0 100 20", "/AP << /N 5 0 R >>"), extra);
    return AppearanceBlendMode::read(one.annotation);
}

} // namespace

TEST(AppearanceBlendMode, TheModeEveryPaintIsDrawnWith)
{
    const QByteArray multiply = "<< /R0 << /BM /Multiply >> >>";
    const QByteArray box = "0 0 100 20 re f";
    const struct {
        const char* name;
        BlendMode expected;
        QByteArray content;
        QByteArray states;
        QByteArray formContent = {};
        QByteArray formStates = "<< >>";
    } cases[] = {
        // pdf.js's highlights.
        {"multiply set before the fill", BlendMode::multiply, "1 1 0 rg /R0 gs " + box, multiply},
        {"no blend mode named", BlendMode::normal, "1 1 0 rg " + box, "<< /R0 << /ca 0.5 >> >>"},
        {"named but never set", BlendMode::normal, "1 1 0 rg " + box, multiply},
        {"set after the fill", BlendMode::normal, box + " /R0 gs", multiply},
        {"undone by Q", BlendMode::normal, "q /R0 gs Q " + box, multiply},
        {"kept inside q", BlendMode::multiply, "q /R0 gs " + box + " Q", multiply},
        {"fills that differ", BlendMode::normal, box + " /R0 gs " + box, multiply},
        // An ink highlighter: a normal state with opacity, then multiply, then a form.
        {"last state before a form", BlendMode::multiply, "/R0 gs /R1 gs /Fm0 Do",
         "<< /R0 << /BM /Normal /ca 0.8 >> /R1 << /BM /Multiply >> >>", box},
        {"set inside a form", BlendMode::screen, "/Fm0 Do", "<< >>", "/S0 gs " + box, "<< /S0 << /BM /Screen >> >>"},
        {"set inside a form, painted after it", BlendMode::normal, "/Fm0 Do " + box, "<< >>", "/S0 gs",
         "<< /S0 << /BM /Screen >> >>"},
        {"the first known name of an array", BlendMode::darken, "/R0 gs " + box,
         "<< /R0 << /BM [/Fancy /Darken /Multiply] >> >>"},
        {"a mode that cannot be drawn", BlendMode::normal, "/R0 gs " + box, "<< /R0 << /BM /Luminosity >> >>"},
        {"a state that is not there", BlendMode::normal, "/R9 gs " + box, multiply},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blendOf(c.content, c.states, c.formContent, c.formStates), c.expected) << c.name;
}

// Without an appearance shown, the mode readers draw the annotation with:
// a highlight multiplies with the text under it, other markups paint
// normally. An appearance its state picks is the one read.
TEST(AppearanceBlendMode, WithoutAnAppearanceAHighlightMultiplies)
{
    const QByteArray multiplying =
        appearanceForm("/R0 gs 0 0 100 20 re f", "0 0 100 20", "<< /ExtGState << /R0 << /BM /Multiply >> >> >>");
    const struct {
        const char* name;
        const char* subtype;
        QByteArray entries;
        BlendMode expected;
    } cases[] = {
        {"a highlight", "Highlight", {}, BlendMode::multiply},
        {"a strike-out", "StrikeOut", {}, BlendMode::normal},
        {"an underline", "Underline", {}, BlendMode::normal},
        {"a highlight whose state names no appearance", "Highlight", "/AP << /N << /On 5 0 R >> >> /AS /Off",
         BlendMode::multiply},
        {"a strike-out whose state picks one that multiplies", "StrikeOut", "/AP << /N << /On 5 0 R >> >> /AS /On",
         BlendMode::multiply},
    };
    for (const auto& c : cases) {
        OneAnnotation one(annot(c.subtype, "0 0 100 20", c.entries), {multiplying});
        EXPECT_EQ(AppearanceBlendMode::read(one.annotation), c.expected) << c.name;
    }
    EXPECT_EQ(AppearanceBlendMode::pdfName(BlendMode::colorDodge), QStringLiteral("ColorDodge"));
    EXPECT_EQ(AppearanceBlendMode::pdfName(BlendMode::normal), QStringLiteral("Normal"));
}
