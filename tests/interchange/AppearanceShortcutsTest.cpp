// The probes' shortcuts past a drawing: annotations the renderer passes by
// (hidden, or not for the screen) answer nothing, and pixels an
// appearance's content or a drawing's entries surely paint answer full
// alpha. Each answer must be the drawing's own, for every other program's
// annotation we hold and for each way the flags may be written.
#include <gtest/gtest.h>

#include <QDir>

#include "CoverageChecks.h"
#include "ImportFixtures.h"
#include "interchange/AppearanceCoverage.h"
#include "interchange/AppearanceProbes.h"
#include "interchange/AppearanceShapeEntries.h"

using namespace davu;
using namespace davu::test;

namespace {

// What each probe finds on the annotation's own drawing; true when all of
// them find nothing.
bool drawingShowsNothing(const PdfAnnotation& annotation)
{
    const std::optional<ProbeRendering> r = probeRendering(annotation);
    if (!r)
        return true;
    const QRectF b = annotation.bounds();
    return !probes::maxAlpha(r->image) && !probes::modeAlpha(r->image) && !probes::centerAlpha(*r)
           && !probes::hatchPattern(r->image) && !probes::lineAlpha(*r, b.topLeft(), b.bottomRight())
           && !probes::lineAlpha(*r, b.bottomLeft(), b.topRight());
}

const QByteArray opaqueBox = appearanceForm("0 0 1 rg 0 0 60 40 re f 1 0 0 RG 3 w 5 5 m 55 35 l S", "0 0 60 40");

} // namespace

// Every probe of every other program's annotation we hold answers as its
// drawing does, whether a shortcut settled it (passed by, or pixels its
// content or entries surely paint) or it was drawn.
TEST(AppearanceShortcuts, FixtureAnnotationsAnswerAsTheirDrawings)
{
    QStringList files;
    for (const QString& folder : {QStringLiteral(DAVU_SOURCE_DIR "/../shared/fixtures"),
                                  QStringLiteral(DAVU_SOURCE_DIR "/tests/editor/foreign")})
        for (const QString& name : QDir(folder).entryList({QStringLiteral("foreign-*.pdf")}, QDir::Files))
            files.append(QDir(folder).filePath(name));
    ASSERT_FALSE(files.isEmpty());
    int passedBy = 0, fromEntries = 0, drawn = 0;
    for (const QString& file : files) {
        PdfResult<PdfDocument> opened = PdfDocument::openFile(file);
        ASSERT_TRUE(opened.ok()) << qPrintable(file);
        for (int i = 0; i < opened.value().pageCount(); ++i)
            for (const PdfAnnotation& annotation : opened.value().page(i).annotations()) {
                SCOPED_TRACE(qPrintable(file + QStringLiteral(" page %1 ").arg(i) + annotation.type()));
                const std::optional<ProbeRendering> r = probeRendering(annotation);
                const QRectF b = annotation.bounds();
                const QPointF start = b.topLeft() + annotation.startPoint(), end = b.topLeft() + annotation.endPoint();
                const auto drawnAs = [&](auto judge) { return r ? judge(*r) : decltype(judge(*r))(); };
                EXPECT_EQ(renderedMaxAlpha(annotation),
                          drawnAs([](const ProbeRendering& d) { return probes::maxAlpha(d.image); }));
                EXPECT_EQ(renderedModeAlpha(annotation),
                          drawnAs([](const ProbeRendering& d) { return probes::modeAlpha(d.image); }));
                EXPECT_EQ(renderedCenterAlpha(annotation),
                          drawnAs([](const ProbeRendering& d) { return probes::centerAlpha(d); }));
                EXPECT_EQ(renderedHatchPattern(annotation),
                          drawnAs([](const ProbeRendering& d) { return probes::hatchPattern(d.image); }));
                EXPECT_EQ(renderedLineAlpha(annotation, start, end),
                          drawnAs([&](const ProbeRendering& d) { return probes::lineAlpha(d, start, end); }));
                if (probes::drawsNothing(annotation)) {
                    ++passedBy;
                    EXPECT_TRUE(drawingShowsNothing(annotation));
                    continue;
                }
                const std::optional<AppearanceCoverage> coverage = AppearanceCoverage::of(annotation);
                if (coverage && r) {
                    ASSERT_EQ(coverage->width(), r->image.width());
                    ASSERT_EQ(coverage->height(), r->image.height());
                    EXPECT_EQ(countedButNotWhole(*coverage, r->image), 0);
                }
                if (coverage && coverage->coversAny() && AppearanceShapeEntries::content(annotation))
                    ++fromEntries;
                else if (!coverage || !coverage->coversAny())
                    ++drawn;
            }
    }
    // The fixtures hold each kind, so every shortcut is checked where it
    // answers.
    EXPECT_GT(passedBy, 0);
    EXPECT_GT(fromEntries, 0);
    EXPECT_GT(drawn, 0);
}

TEST(AppearanceShortcuts, HiddenFlagsAsTheRendererReadsThem)
{
    struct Case {
        const char* name;
        QByteArray flags;
        bool passedBy;
    };
    const Case cases[] = {
        {"hidden", "/F 2", true},
        {"not for the screen", "/F 32", true},
        {"hidden and printed", "/F 6", true},
        {"not for the screen, printed", "/F 36", true},
        {"printed", "/F 4", false},
        {"no flags", "", false},
        {"locked and printed", "/F 132", false},
        {"hidden, written as a real", "/F 2.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* subtype : {"Square", "Ink", "Stamp"}) {
            SCOPED_TRACE(subtype);
            const OneAnnotation one(annot(subtype, "100 100 160 140", c.flags + " /C [1 0 0] /AP << /N 5 0 R >>"),
                                    {opaqueBox});
            ASSERT_FALSE(one.annotation.isNull());
            EXPECT_EQ(probes::drawsNothing(one.annotation), c.passedBy);
            if (c.passedBy) {
                EXPECT_TRUE(drawingShowsNothing(one.annotation));
                EXPECT_FALSE(renderedMaxAlpha(one.annotation).has_value());
            } else if (c.flags != "/F 2.0") {
                EXPECT_FALSE(drawingShowsNothing(one.annotation));
            }
        }
    }
}
