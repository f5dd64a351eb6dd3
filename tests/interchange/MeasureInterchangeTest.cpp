// Measurements saved as standard measurement annotations and read back, by
// this system and as another program's.
#include <gtest/gtest.h>

#include "interchange/MeasureVectorAnnotation.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "InterchangeTestSupport.h"
#include "model/AnnotationCoding.h"
#include "model/MeasureGeometry.h"
#include "interchange/PrivateKeys.h"
#include "platform/pdf/PdfObject.h"
#include "support/TempEnvironment.h"

#include <cmath>

using namespace davu;
using namespace davu::test;
namespace Convert = davu::NativePDFAnnotationConverter;

namespace {

// Checks that measurements survive a save to PDF and back, and that annotations with only standard
// entries can be rebuilt as measurements. For the round trip, measure makes a model, saveAndReopen
// writes and extracts it, and both the native entries and the rebuilt model are compared. For the
// import side, foreign and rlMeasure lay out annotations in memory that go straight to
// importMeasurement or measureScaleFromDictionary, with no file between. The remaining checks
// cover the text parsers for lengths and ratios.
MeasureAnnotation measure(MeasureKind kind, std::vector<QPointF> vertices, bool closed = false)
{
    auto m = modelOn<MeasureAnnotation>(0, QRectF(), QStringLiteral("#1060C0"));
    m.kind = kind;
    m.vertices = std::move(vertices);
    m.isClosed = closed;
    m.scale = MeasureScale{1, MeasureUnit::inch, 10, MeasureUnit::ft, 2};
    m.lineWidth = 2.5;
    m.borderStyle = BorderStyle::dashDot;
    m.opacity = 0.8;
    m.labelFontSize = 15;
    m.bounds = m.computedBounds();
    return m;
}

// Saves the models and reads the file back: the native annotations of page 0
// and the models the import rebuilt.
struct Saved {
    PdfDocument document;
    std::vector<AnyAnnotation> models;
};

// The file name is fixed, so a second call with the same folder saves over the file of the first.
Saved saveAndReopen(const std::vector<AnyAnnotation>& models, const QString& folder)
{
    PdfDocument doc = blankDocument();
    const QString path = folder + QStringLiteral("/measures.pdf");
    EXPECT_TRUE(Convert::save(models, doc, path));
    auto opened = PdfDocument::openFile(path);
    EXPECT_TRUE(opened.ok());
    Saved saved{opened.value(), {}};
    // Extraction reads the reopened document, not the one that was saved, so the models can only
    // come from what reached the file.
    saved.models = Convert::extract(saved.document, nullptr);
    return saved;
}

PdfObject measureEntry(const PdfAnnotation& a)
{
    return PdfObject::annotationDictionary(a).get(u"Measure");
}

// A foreign annotation with the given entries on a fresh page.
PdfAnnotation foreign(const QString& subtype, const QVariantMap& entries)
{
    // The rectangle is the same for every subtype; the tests that care about geometry give it
    // through /Vertices. No private key is set unless the caller adds one.
    PdfAnnotation a = PdfAnnotation::create(subtype, QRectF(50, 50, 200, 200));
    for (auto it = entries.begin(); it != entries.end(); ++it)
        a.setValue(it.key(), it.value());
    return a;
}

// Holds a ratio text and a single /X number format. An invalid QVariant for the ratio's factor c
// stands for a missing /C, and d is the /D denominator, where 100 means two decimals.
QVariantMap rlMeasure(const QVariant& ratio, const QVariant& c, const QVariant& unit = QStringLiteral("ft"),
                      const QVariant& d = 100)
{
    return {{QStringLiteral("/Type"), QStringLiteral("/Measure")},
            {QStringLiteral("/Subtype"), QStringLiteral("/RL")},
            {QStringLiteral("/R"), ratio},
            {QStringLiteral("/X"), QVariantList{QVariantMap{{QStringLiteral("/U"), unit},
                                                            {QStringLiteral("/C"), c},
                                                            {QStringLiteral("/D"), d},
                                                            {QStringLiteral("/F"), QStringLiteral("/D")}}}}};
}

} // namespace

TEST(MeasureInterchange, EveryKindComesBackWithItsGeometryScaleAndStyle)
{
    TempEnvironment env;
    const struct {
        const char* name;
        MeasureAnnotation model;
        QString subtype;
        std::optional<QString> intent;
        int writtenPoints; // numbers / 2 in /Vertices; 0 for a line
    } cases[] = {
        {"distance", measure(MeasureKind::distance, {{100, 100}, {300, 180}}), "Line", "LineDimension", 0},
        {"closed perimeter", measure(MeasureKind::perimeter, {{100, 300}, {200, 300}, {150, 380}}, true), "PolyLine",
         "PolyLineDimension", 4},
        {"open perimeter", measure(MeasureKind::perimeter, {{100, 400}, {200, 400}, {250, 480}}), "PolyLine",
         "PolyLineDimension", 3},
        {"area", measure(MeasureKind::area, {{300, 300}, {400, 300}, {400, 400}, {300, 400}}, true), "Polygon",
         "PolygonDimension", 4},
        {"angle", measure(MeasureKind::angle, {{400, 600}, {300, 550}, {420, 500}}), "PolyLine", std::nullopt, 3},
    };
    for (const auto& c : cases) {
        MeasureAnnotation model = c.model;
        // Only the area gets a fill; for the other kinds the later comparison checks that the fill
        // they started with is unchanged.
        if (model.kind == MeasureKind::area)
            model.fillColor = QStringLiteral("#20A040");
        const Saved saved = saveAndReopen({AnyAnnotation(model)}, env.root());
        const QList<PdfAnnotation> natives = saved.document.page(0).annotations();
        // The fatal checks guard the indexing that follows; one that fails ends the whole test, so
        // later kinds are not tried.
        ASSERT_EQ(natives.size(), 1) << c.name;
        const PdfAnnotation& a = natives[0];
        EXPECT_EQ(a.type(), c.subtype) << c.name;
        const PdfObject dict = PdfObject::annotationDictionary(a);
        // The angle has no intent at all, so nullopt is compared with a missing /IT.
        EXPECT_EQ(dict.get(u"IT").toName(), c.intent) << c.name;
        if (c.writtenPoints > 0) {
            // A closed perimeter repeats its first point at the end, because a PolyLine does not
            // close itself: 3 vertices become 4 points, or 8 numbers. The area is a Polygon, which
            // closes by definition, so its 4 vertices stay 4.
            EXPECT_EQ(dict.get(u"Vertices").size(), 2 * c.writtenPoints) << c.name;
        }
        const PdfObject m = measureEntry(a);
        EXPECT_EQ(m.get(u"Subtype").toName(), QStringLiteral("RL")) << c.name;
        EXPECT_EQ(m.get(u"R").toText(), QStringLiteral("1 in = 10 ft")) << c.name;
        // The factor turns one PDF point into the real unit: an inch is 72 points and stands for
        // 10 ft, so a point is 10 / 72, about 0.1389 ft.
        EXPECT_NEAR(m.get(u"X").at(0).get(u"C").toNumber().value_or(0), 10.0 / 72, 1e-4) << c.name;
        // The model's precision of 2 decimals is written as a denominator of 100.
        EXPECT_EQ(m.get(u"X").at(0).get(u"D").toInteger(), 100) << c.name;
        EXPECT_EQ(m.get(u"A").at(0).get(u"U").toText(), QStringLiteral("sq ft")) << c.name;
        // With no intent to go by, the /T angle format is what tells an angle from an ordinary
        // polyline, so the other kinds must not have it.
        EXPECT_EQ(m.get(u"T").isArray(), model.kind == MeasureKind::angle) << c.name;
        EXPECT_TRUE(dict.get(u"VexaMeasure").toText().has_value()) << c.name;
        EXPECT_EQ(a.contents(), MeasureMath::valueText(model)) << c.name;

        ASSERT_EQ(saved.models.size(), 1u) << c.name;
        const auto* back = saved.models[0].as<MeasureAnnotation>();
        ASSERT_TRUE(back) << c.name;
        // Import hands out a new id, so a rebuilt measurement cannot be matched to its source by
        // id.
        EXPECT_NE(back->id, model.id) << c.name;
        EXPECT_EQ(back->kind, model.kind) << c.name;
        EXPECT_EQ(back->isClosed, model.isClosed) << c.name;
        ASSERT_EQ(back->vertices.size(), model.vertices.size()) << c.name;
        for (size_t i = 0; i < model.vertices.size(); ++i) {
            // Coordinates may shift slightly on their way through the file, so they get a
            // tolerance; the scale and style below must match exactly.
            EXPECT_NEAR(back->vertices[i].x(), model.vertices[i].x(), 0.01) << c.name;
            EXPECT_NEAR(back->vertices[i].y(), model.vertices[i].y(), 0.01) << c.name;
        }
        EXPECT_EQ(back->scale, model.scale) << c.name;
        EXPECT_EQ(back->color, model.color) << c.name;
        EXPECT_EQ(back->lineWidth, model.lineWidth) << c.name;
        EXPECT_EQ(back->borderStyle, model.borderStyle) << c.name;
        EXPECT_EQ(back->opacity, model.opacity) << c.name;
        EXPECT_EQ(back->labelFontSize, model.labelFontSize) << c.name;
        EXPECT_EQ(back->fillColor, model.fillColor) << c.name;
        EXPECT_EQ(back->author, model.author) << c.name;
        // The bounds are held against the rebuilt vertices, not the model's bounds, which may
        // differ within the tolerance above.
        EXPECT_EQ(back->bounds, back->computedBounds()) << c.name;
    }
}

TEST(MeasureInterchange, ForeignMeasurementsAreRebuiltFromStandardEntries)
{
    // Four points whose last, (100, 100.3), nearly meets the first. The import takes this as a
    // closing point, drops it and leaves three vertices.
    const QVariantList poly{100, 100, 200, 100, 200, 200, 100, 100.3};
    PdfAnnotation black = foreign(QStringLiteral("PolyLine"), {{QStringLiteral("/IT"), QStringLiteral("/PolyLineDimension")},
                                                                {QStringLiteral("/Vertices"), poly}});
    black.setColor(QColor(0, 0, 0));
    auto back = Convert::importMeasurement(black, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, MeasureKind::perimeter);
    EXPECT_TRUE(back->isClosed); // last point 0.3 from the first
    EXPECT_EQ(back->vertices.size(), 3u);
    // The page index is the one passed in; this annotation was never put on a page.
    EXPECT_EQ(back->pageIndex, 2);
    EXPECT_EQ(back->color, QStringLiteral("#000000"));
    // From here on the values are the fallbacks for an annotation that gives no width, border,
    // label size or scale.
    EXPECT_EQ(back->lineWidth, 1);
    EXPECT_EQ(back->borderStyle, BorderStyle::solid);
    EXPECT_EQ(back->labelFontSize, 12);
    EXPECT_EQ(back->scale, MeasureScale::defaultScale());

    // Private JSON of another kind is ignored as a whole.
    auto distance = measure(MeasureKind::distance, {{0, 0}, {10, 0}});
    black.setValue(QString(PrivateKeys::measure), QString::fromUtf8(*encodeAnnotationText(AnyAnnotation(distance))));
    back = Convert::importMeasurement(black, 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, MeasureKind::perimeter);
    // The private JSON says 2.5, so a width of 1 shows that not even its style is used when the
    // kind differs.
    EXPECT_EQ(back->lineWidth, 1);

    // An angle needs exactly three points and a /T entry, for which an empty array is enough. An
    // area needs more than two points. Coordinates given as text are accepted with blanks around
    // them, and the odd seventh entry "x" does not spoil the three points before it.
    const struct {
        const char* name;
        QString subtype;
        QVariantMap entries;
        bool isMeasurement;
    } rows[] = {
        {"three-point perimeter keeps its repeated point", "PolyLine",
         {{"/IT", "/PolyLineDimension"}, {"/Vertices", QVariantList{0, 0, 50, 0, 0, 0}}}, true},
        {"angle without format or private key", "PolyLine", {{"/Vertices", QVariantList{0, 0, 50, 0, 50, 50}}}, false},
        {"angle with /T", "PolyLine",
         {{"/Vertices", QVariantList{0, 0, 50, 0, 50, 50}},
          {"/Measure", QVariantMap{{"/T", QVariantList{}}}}}, true},
        {"four-point angle", "PolyLine",
         {{"/Vertices", QVariantList{0, 0, 50, 0, 50, 50, 80, 80}}, {"/Measure", QVariantMap{{"/T", QVariantList{}}}}},
         false},
        {"other intent", "PolyLine", {{"/IT", "/PolyLineCloud"}, {"/Vertices", QVariantList{0, 0, 50, 0}}}, false},
        {"plain line", "Line", {}, false},
        {"two-point area", "Polygon", {{"/IT", "/PolygonDimension"}, {"/Vertices", QVariantList{0, 0, 50, 0}}}, false},
        {"numbers as text", "Polygon",
         {{"/IT", "/PolygonDimension"}, {"/Vertices", QVariantList{"0", " 0", "50\t", "0", "50", "50", "x"}}}, true},
    };
    for (const auto& row : rows) {
        const auto m = Convert::importMeasurement(foreign(row.subtype, row.entries), 0);
        EXPECT_EQ(m.has_value(), row.isMeasurement) << row.name;
    }
    // Uses the first row, 0,0 50,0 0,0, so that row must stay first. Dropping its repeated point
    // as a closing one would leave only two vertices, so all three are kept.
    EXPECT_EQ(Convert::importMeasurement(foreign("PolyLine", rows[0].entries), 0)->vertices.size(), 3u);
}

TEST(MeasureInterchange, ScaleComesFromRatioOrConversionFactor)
{
    // The factor counts per point, so it is multiplied by 72 for one inch: 0.1389 gives 10.0008,
    // close enough to keep the ratio's exact 10, while 5 gives 360 and overrides it. With an
    // unreadable ratio, 0.5 gives 36 in the unit named by /U. Without a factor the ratio stands
    // alone, and its numbers may use a decimal comma.
    const struct {
        const char* name;
        QVariantMap measure;
        std::optional<MeasureScale> want;
    } cases[] = {
        {"ratio agrees with factor", rlMeasure("1 in = 10 ft", 0.1389),
         MeasureScale{1, MeasureUnit::inch, 10, MeasureUnit::ft, 2}},
        {"factor wins over a disagreeing ratio", rlMeasure("1 in = 10 ft", 5),
         MeasureScale{1, MeasureUnit::inch, 360, MeasureUnit::ft, 2}},
        {"unreadable ratio, factor and unit label", rlMeasure("whatever", 0.5, "mm"),
         MeasureScale{1, MeasureUnit::inch, 36, MeasureUnit::mm, 2}},
        {"no factor", rlMeasure("1,5 mm = 3 cm", QVariant()),
         MeasureScale{1.5, MeasureUnit::mm, 3, MeasureUnit::cm, 2}},
        {"precision from /D 1000", rlMeasure("1 mm = 1 mm", QVariant(), "mm", 1000),
         MeasureScale{1, MeasureUnit::mm, 1, MeasureUnit::mm, 3}},
        {"precision capped at 3", rlMeasure("1 mm = 1 mm", QVariant(), "mm", 100000),
         MeasureScale{1, MeasureUnit::mm, 1, MeasureUnit::mm, 3}},
        {"/D below 1", rlMeasure("1 mm = 1 mm", QVariant(), "mm", 0.5),
         MeasureScale{1, MeasureUnit::mm, 1, MeasureUnit::mm, 2}},
        {"nothing usable", rlMeasure("1 mm", QVariant()), std::nullopt},
    };
    // The /D rows show the precision as the count of zeros: 1000 gives 3, 100000 is held to 3, and
    // 0.5 falls back to 2.
    for (const auto& c : cases) {
        const PdfAnnotation a = foreign("Line", {{"/Measure", c.measure}});
        EXPECT_EQ(Convert::measureScaleFromDictionary(measureEntry(a)), c.want) << c.name;
    }
    // The same entries were usable above, so only the changed subtype can be the reason for the
    // refusal.
    QVariantMap other = rlMeasure("1 in = 10 ft", 0.1389);
    other.insert("/Subtype", "/GEO");
    EXPECT_FALSE(Convert::measureScaleFromDictionary(measureEntry(foreign("Line", {{"/Measure", other}}))));

    // A precision of 5 is written as /D 100000 and read back as 3.
    EXPECT_EQ(measureDictionary(MeasureScale{1, MeasureUnit::mm, 1, MeasureUnit::mm, 5}, false)
                  .value("/X").toList().at(0).toMap().value("/D"),
              QVariant(qint64(100000)));
}

TEST(MeasureInterchange, LengthsWithUnits)
{
    // The number may be a decimal with a point or comma, or a fraction, with or without a space
    // before the unit. Text after the unit is ignored, but a missing or unknown unit refuses the
    // whole length.
    const struct {
        const char* text;
        std::optional<std::pair<double, MeasureUnit>> want;
    } cases[] = {
        {"1,5 mm", std::pair{1.5, MeasureUnit::mm}},
        {"2.5in", std::pair{2.5, MeasureUnit::inch}},
        {"1/2 in", std::pair{0.5, MeasureUnit::inch}},
        {" 3 ft extra", std::pair{3.0, MeasureUnit::ft}},
        {"mm", std::nullopt},
        {"12 parsecs", std::nullopt},
        {"12", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Convert::parseLengthWithUnit(QString::fromUtf8(c.text)), c.want) << c.text;
    // A page length of zero cannot carry a scale, and a ratio must have exactly two sides.
    EXPECT_FALSE(Convert::parseScaleRatio("0 mm = 1 mm", 2));
    EXPECT_FALSE(Convert::parseScaleRatio("1 mm = 1 mm = 2 mm", 2));
}
