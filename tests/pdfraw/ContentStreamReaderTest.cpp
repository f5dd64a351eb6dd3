#include "pdfraw/ContentStreamReader.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace davu;
using Unbalanced = ContentStreamReader::UnbalancedRestore;

namespace {

std::vector<ContentOperation> parsedForReader(const QByteArray& data)
{
    auto r = ContentOperation::parse(data);
    if (!r.ok())
        ADD_FAILURE() << r.error().detail().toStdString();
    return r.ok() ? r.value() : std::vector<ContentOperation>{};
}

QByteArray repeated(const QByteArray& unit, int times)
{
    return unit.repeated(times);
}

} // namespace

// The transformation at each Do, with several streams read in turn by one
// reader as a page's content is.
TEST(ContentStreamReader, TransformationThroughSavesAndStreams)
{
    const QByteArray huge = "1" + QByteArray(300, '0'); // 1e300: squared, no longer finite
    const double hugeValue = parsedForReader(huge + " w").at(0).operands.at(0).numberValue().value_or(0);
    const struct {
        const char* what;
        std::vector<QByteArray> streams;
        Unbalanced unbalanced;
        std::vector<QTransform> atDo;
        int64_t depthAfter;
    } cases[] = {
        {"nesting",
         {"2 0 0 2 0 0 cm q 1 0 0 1 5 5 cm q 3 0 0 3 0 0 cm /a Do Q /b Do Q /c Do"},
         Unbalanced::ignored,
         {QTransform(6, 0, 0, 6, 10, 10), QTransform(2, 0, 0, 2, 10, 10), QTransform(2, 0, 0, 2, 0, 0)},
         0},
        {"a flip and an open q carry into the next stream",
         {"1 0 0 -1 0 792 cm q 2 0 0 2 0 0 cm", "/a Do Q /b Do"},
         Unbalanced::ignored,
         {QTransform(2, 0, 0, -2, 0, 792), QTransform(1, 0, 0, -1, 0, 792)},
         0},
        {"unbalanced Q ignored", {"1 0 0 1 5 5 cm Q /a Do q"}, Unbalanced::ignored, {QTransform(1, 0, 0, 1, 5, 5)}, 1},
        {"unbalanced Q resets", {"1 0 0 1 5 5 cm Q /a Do"}, Unbalanced::resetsTransform, {QTransform()}, 0},
        {"unusable cm operands skipped",
         {"1 2 3 4 5 cm /a Do (x) 1 0 0 1 7 7 cm /b Do 1 0 0 1 0 (y) cm /c Do " + huge + " 0 0 " + huge + " 0 0 cm "
          + huge + " 0 0 1 0 0 cm /d Do"},
         Unbalanced::ignored,
         {QTransform(), QTransform(1, 0, 0, 1, 7, 7), QTransform(1, 0, 0, 1, 7, 7),
          QTransform(hugeValue, 0, 0, hugeValue, 7, 7)},
         0},
        {"inline image bytes are no operators",
         {"q 2 0 0 2 0 0 cm BI /W 4 /H 1 /BPC 8 /CS /G ID " + QByteArray("\x00Q)(\xff", 5) + " cm\n EI Q /a Do"},
         Unbalanced::ignored,
         {QTransform()},
         0},
        {"strings, arrays and dictionaries hold no operators",
         {"q (Q\\) Q \\(cm (x) 1 0 0 1 9 9 cm) Tj /P <</Q 1 /cm [1 0 0 1 9 9]>> BDC [(Q) 2 (Q cm)] TJ EMC Q /a Do"},
         Unbalanced::ignored,
         {QTransform()},
         0},
        // Beyond the kept depth a Q restores nothing, but the count stays
        // exact, so each kept state comes back at its own depth.
        {"deeper than the kept states",
         {"2 0 0 2 0 0 cm " + repeated("q 1 0 0 1 1 1 cm ", 5000) + "/a Do " + repeated("Q ", 4999) + "/b Do Q /c Do"},
         Unbalanced::ignored,
         {QTransform(2, 0, 0, 2, 10000, 10000), QTransform(2, 0, 0, 2, 2, 2), QTransform(2, 0, 0, 2, 0, 0)},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ContentStreamReader reader(QTransform(), c.unbalanced);
        std::vector<QTransform> seen;
        reader.on({"Do"}, [&](const ContentOperation&) { seen.push_back(reader.ctm()); });
        for (const QByteArray& stream : c.streams)
            reader.read(parsedForReader(stream));
        EXPECT_EQ(seen, c.atDo);
        EXPECT_EQ(reader.saveDepth(), c.depthAfter);
    }
}

TEST(ContentStreamReader, TextStateAndMatrices)
{
    using TextState = ContentStreamReader::TextState;
    const QByteArray content = "BT /F1 12 Tf 14 TL 1 0 0 1 10 700 Tm (a) Tj 5 -2 Td (b(c)\\)) Tj T* (d) Tj "
                               "0 -20 TD (e) Tj q 2 Tc 3 Tw 50 Tz 4 Ts 3 Tr /F2 9 Tf (f) Tj Q (g) ' 7 8 (h) \" ET "
                               "(i) Tj";
    struct Shown {
        QByteArray text;
        QPointF origin; // of the text matrix
        TextState state;
        bool insideText;
        bool operator==(const Shown&) const = default;
    };
    const TextState f1{0, 0, 100, 14, 0, "F1", 12, 0};
    TextState f1Lower = f1;
    f1Lower.leading = 20;
    TextState f2 = f1Lower;
    f2.charSpacing = 2;
    f2.wordSpacing = 3;
    f2.horizontalScale = 50;
    f2.rise = 4;
    f2.renderMode = 3;
    f2.fontName = "F2";
    f2.fontSize = 9;
    TextState spaced = f1Lower;
    spaced.wordSpacing = 7;
    spaced.charSpacing = 8;
    const std::vector<Shown> expected = {
        {"a", {10, 700}, f1, true},
        {"b(c))", {15, 698}, f1, true},
        {"d", {15, 684}, f1, true},
        {"e", {15, 664}, f1Lower, true}, // TD sets the leading
        {"f", {15, 664}, f2, true},
        {"g", {15, 644}, f1Lower, true}, // Q brought the parameters back, not the matrices
        {"h", {15, 624}, spaced, true},
        {"i", {15, 624}, spaced, false},
    };

    ContentStreamReader reader;
    std::vector<Shown> shown;
    reader.on({"Tj", "'", "\""}, [&](const ContentOperation& op) {
        shown.push_back({op.operands.back().string(), reader.textMatrix().map(QPointF(0, 0)), reader.state().text,
                         reader.insideText()});
    });
    reader.read(parsedForReader(content));
    ASSERT_EQ(shown.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(shown[i], expected[i]) << expected[i].text.constData();

    // BT starts a text object at the origin; a Tf without a name keeps the
    // size; a quote without both spacings is skipped, its callback too.
    reader.read(parsedForReader("BT 7 3 Tf (j) Tj 1 (k) \" ET"));
    ASSERT_EQ(shown.size(), expected.size() + 1);
    EXPECT_EQ(shown.back().origin, QPointF(0, 0));
    EXPECT_FALSE(shown.back().state.fontName);
    EXPECT_EQ(shown.back().state.fontSize, 3);
}

// A form is read where its Do stands: under its matrix, with a save stack
// of its own, and the state it leaves does not reach the page.
TEST(ContentStreamReader, FormsReadInPlace)
{
    const std::vector<ContentOperation> form =
        parsedForReader("Q 2 0 0 2 0 0 cm q /Image Do 1 0 0 1 50 50 cm /Inner Do");
    const std::vector<ContentOperation> inner = parsedForReader("/Image Do");
    ContentStreamReader reader;
    std::vector<std::pair<QTransform, int64_t>> images;
    reader.on({"Do"}, [&](const ContentOperation& op) {
        const std::string name = op.operands.back().name();
        if (name == "Form")
            reader.readForm(form, QTransform(1, 0, 0, 1, 0, 5));
        else if (name == "Inner")
            reader.readForm(inner, QTransform(1, 0, 0, 1, 0, std::nan("")));
        else
            images.emplace_back(reader.ctm(), reader.saveDepth());
    });
    reader.read(parsedForReader("q 1 0 0 1 10 20 cm /Form Do /Image Do Q /Image Do"));
    const std::vector<std::pair<QTransform, int64_t>> expected = {
        {QTransform(2, 0, 0, 2, 10, 25), 1},    // under the form's matrix, the depth the form's own
        {QTransform(2, 0, 0, 2, 110, 125), 0},  // a non-finite form matrix is not applied
        {QTransform(1, 0, 0, 1, 10, 20), 1},    // the form's Q took nothing of the page's q
        {QTransform(), 0},
    };
    EXPECT_EQ(images, expected);
    EXPECT_EQ(reader.saveDepth(), 0);
}

// A caller's own part of the graphics state (here a line width, set by w)
// comes back with Q, also across streams and past the kept depth, and a
// form's changes stay inside the form.
TEST(ContentStreamReader, CallerStateIsSavedAndRestoredWithTheRest)
{
    struct Width {
        double value = 1;
    };
    const std::vector<ContentOperation> form = parsedForReader("Q 5 w /Show Do q 6 w");
    ContentStreamReader reader;
    std::vector<double> shown;
    reader.on({"w"}, [&](const ContentOperation& op) { reader.callerState<Width>().value = (*op.lastNumbers(1))[0]; });
    reader.on({"Do"}, [&](const ContentOperation& op) {
        if (op.operands.back().name() == "Form")
            reader.readForm(form, QTransform());
        else
            shown.push_back(reader.callerState<Width>().value);
    });
    reader.read(parsedForReader("/Show Do q 2 w /Show Do q 3 w"));
    reader.read(parsedForReader("/Form Do /Show Do Q /Show Do Q /Show Do"));
    reader.read(parsedForReader("4 w " + QByteArray("q 7 w ").repeated(5000) + QByteArray("Q ").repeated(4999)
                                + "/Show Do Q /Show Do"));
    const std::vector<double> expected = {1, 2, 5, 3, 2, 1, 7, 4};
    EXPECT_EQ(shown, expected);
}
