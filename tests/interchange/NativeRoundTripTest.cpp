// Save then import: every kind and style the save writes natively comes back
// as the model it was. Built once the save side is part of the tree.
#if __has_include("interchange/NativePDFAnnotationConverter.h")

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <functional>

#include "ImportFixtures.h"
#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/NativePDFAnnotationConverter_Import.h"
#include "model/AnnotationCoding.h"
#include "model/ImageStorageService.h"
#include "platform/pdf/PdfObject.h"
#include "support/PdfFixtureBuilder.h"
#include "support/TempEnvironment.h"

using namespace davu;
using namespace davu::test;
namespace Convert = davu::NativePDFAnnotationConverter;

namespace {

// Builds a model on page index 0 with the shared fields filled in, so that a case states only what
// is special to its kind. The values differ from one another, which lets a swapped author and
// subject show up.
template <typename K>
K make(const QRectF& bounds, const QString& color = QStringLiteral("#D02020"))
{
    K k;
    // Assigns the base part as a whole and leaves the kind's own fields at their defaults. It has
    // to come first, or it would overwrite the shared fields set below.
    static_cast<AnnotationBase&>(k) = AnnotationBase::fresh(0, bounds);
    k.color = color;
    // Dates travel with whole seconds.
    k.createdAt = QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59), Qt::UTC);
    // A different day, month and time from the creation date, so that exchanging the two dates
    // fails the comparison.
    k.modifiedAt = QDateTime(QDate(2024, 2, 1), QTime(8, 0, 0), Qt::UTC);
    k.author = QStringLiteral("Ann Lee");
    k.subject = QStringLiteral("Review");
    return k;
}

// An absolute difference with the limit itself included. Angles are not wrapped, so -40 and 320
// count as different.
bool near(double a, double b, double tolerance = 0.6)
{
    return std::abs(a - b) <= tolerance;
}

bool near(const QPointF& a, const QPointF& b, double tolerance = 0.6)
{
    return near(a.x(), b.x(), tolerance) && near(a.y(), b.y(), tolerance);
}

// Position and size have separate limits, so errors can add up at the far edge: with 1.5 for x and
// 1.5 for the width, the right edge may be off by 3.
bool near(const QRectF& a, const QRectF& b, double tolerance = 1.5)
{
    return near(a.x(), b.x(), tolerance) && near(a.y(), b.y(), tolerance) && near(a.width(), b.width(), tolerance)
           && near(a.height(), b.height(), tolerance);
}

// The model as its encoded text, for failure messages only. A model that cannot be encoded shows
// as "?" and does not stop the test.
std::string describe(const AnyAnnotation& a)
{
    std::optional<QByteArray> text = encodeAnnotationText(a);
    return text ? text->toStdString() : std::string("?");
}

using Check = std::function<void(const AnyAnnotation& back)>;

// One model to save and what to expect of it. An ASSERT inside a check returns from the check
// alone, so the loop goes on to the next case after a failure.
struct Case {
    std::string name;
    AnyAnnotation model;
    Check check; // kind-specific; the common fields are checked for every case
};

// `carriesOpacity`: the saved annotation has an appearance or a /CA to hold it.
void expectCommon(const AnyAnnotation& original, const AnyAnnotation& back, const std::string& name, bool carriesOpacity)
{
    EXPECT_EQ(back.color(), original.color()) << name;
    if (carriesOpacity) {
        // The limit is wider than rounding needs for one number: 0.8 may come back as anything
        // from 0.77 to 0.83.
        EXPECT_TRUE(near(back.opacity(), original.opacity(), 0.03)) << name << ": " << back.opacity();
    }
    // Only the ink with widths is saved locked; in the other cases this checks that nothing
    // becomes locked on the way.
    EXPECT_EQ(back.isLocked(), original.isLocked()) << name;
    if (!original.is<LinkAnnotation>()) { // links carry no metadata
        EXPECT_EQ(back.author(), original.author()) << name;
        EXPECT_EQ(back.subject(), original.subject()) << name;
        EXPECT_EQ(back.createdAt(), original.createdAt()) << name;
        EXPECT_EQ(back.modifiedAt(), original.modifiedAt()) << name;
    }
    // A turned rectangle comes back as a polygon whose corners already contain the turn, so its
    // rotation cannot be compared with the original's.
    if (original.annotationType() == back.annotationType()) {
        EXPECT_TRUE(near(back.rotation(), original.rotation(), 0.5)) << name << ": " << back.rotation();
    }
}

// Builds the models anew on each call. The picture cases also write a file through the image
// storage, so the caller needs its TempEnvironment in place first.
std::vector<Case> cases()
{
    std::vector<Case> out;
    auto add = [&](std::string name, AnyAnnotation model, Check check) {
        out.push_back(Case{std::move(name), std::move(model), std::move(check)});
    };

    // The same strokes without and with a width for each point; the second is also the locked one.
    for (bool widths : {false, true}) {
        auto ink = make<InkAnnotation>(QRectF(), QStringLiteral("#1060C0"));
        // Two strokes of three and two points. Point widths, when given, have the same shape, one
        // number for each point.
        ink.strokes = {{{100, 100}, {140, 130}, {180, 110}}, {{110, 160}, {170, 170}}};
        ink.lineWidth = 3;
        if (widths)
            ink.pointWidths = std::vector<std::vector<double>>{{2, 4, 6}, {3, 3}};
        // The bounds have to hold the thickest part of the stroke: 6 is the largest point width, 3
        // the plain line width.
        ink.bounds = InkAnnotation::strokeBounds(ink.strokes, widths ? 6 : 3);
        ink.opacity = 0.6;
        ink.isLocked = widths;
        // The check captures the model by value, because it runs long after this local variable is
        // gone. The cases below do the same.
        add(widths ? "ink with widths" : "ink", ink, [ink](const AnyAnnotation& back) {
            const auto* b = back.as<InkAnnotation>();
            ASSERT_TRUE(b);
            ASSERT_EQ(b->strokes.size(), ink.strokes.size());
            for (size_t i = 0; i < ink.strokes.size(); ++i) {
                // The sizes are asserted before the points are indexed, so a lost point fails
                // cleanly instead of reading past the end.
                ASSERT_EQ(b->strokes[i].size(), ink.strokes[i].size());
                for (size_t k = 0; k < ink.strokes[i].size(); ++k)
                    EXPECT_TRUE(near(b->strokes[i][k], ink.strokes[i][k], 0.01));
            }
            EXPECT_EQ(b->lineWidth, ink.lineWidth);
            // Checks just whether there are point widths at all; their numbers are not compared.
            EXPECT_EQ(b->pointWidths.has_value(), ink.pointWidths.has_value());
            EXPECT_TRUE(near(b->bounds, ink.bounds));
        });
    }

    // Each row changes a few properties from a plain solid shape, so a failing name points to the
    // property at fault. Rotations are in degrees and may be negative.
    const struct {
        const char* name;
        ShapeType type;
        std::optional<QString> fill;
        BorderStyle border;
        HatchPattern hatch;
        ArrowEndStyle ends;
        double rotation;
    } shapes[] = {
        {"rectangle", ShapeType::rectangle, std::nullopt, BorderStyle::solid, HatchPattern::none, ArrowEndStyle::singleEnd, 0},
        {"filled dashed rectangle", ShapeType::rectangle, QStringLiteral("#20A040"), BorderStyle::dashed,
         HatchPattern::none, ArrowEndStyle::singleEnd, 0},
        {"dotted circle", ShapeType::circle, std::nullopt, BorderStyle::dotted, HatchPattern::none, ArrowEndStyle::singleEnd, 0},
        {"turned circle", ShapeType::circle, QStringLiteral("#FFFF00"), BorderStyle::solid, HatchPattern::none,
         ArrowEndStyle::singleEnd, 30},
        {"hatched rectangle", ShapeType::rectangle, QStringLiteral("#20A040"), BorderStyle::solid,
         HatchPattern::horizontal, ArrowEndStyle::singleEnd, 0},
        {"cross-hatched circle", ShapeType::circle, std::nullopt, BorderStyle::solid, HatchPattern::crosshatch,
         ArrowEndStyle::singleEnd, 0},
        {"cloud", ShapeType::cloud, std::nullopt, BorderStyle::solid, HatchPattern::none, ArrowEndStyle::singleEnd, 0},
        {"turned cloud", ShapeType::cloud, std::nullopt, BorderStyle::solid, HatchPattern::none, ArrowEndStyle::singleEnd, -40},
        {"callout", ShapeType::callout, QStringLiteral("#FFFFFF"), BorderStyle::solid, HatchPattern::none,
         ArrowEndStyle::singleEnd, 0},
        {"turned callout", ShapeType::callout, std::nullopt, BorderStyle::solid, HatchPattern::none, ArrowEndStyle::singleEnd, 25},
        {"line", ShapeType::line, std::nullopt, BorderStyle::dashDot, HatchPattern::none, ArrowEndStyle::singleEnd, 0},
        {"arrow", ShapeType::arrow, std::nullopt, BorderStyle::solid, HatchPattern::none, ArrowEndStyle::singleEnd, 0},
        {"double arrow", ShapeType::arrow, std::nullopt, BorderStyle::solid, HatchPattern::none, ArrowEndStyle::doubleEnd, 0},
    };
    for (const auto& s : shapes) {
        auto shape = make<ShapeAnnotation>(QRectF(), QStringLiteral("#2040E0"));
        shape.shapeType = s.type;
        shape.lineWidth = 2;
        shape.fillColor = s.fill;
        shape.borderStyle = s.border;
        shape.hatchPattern = s.hatch;
        shape.arrowEndStyle = s.ends;
        shape.rotation = s.rotation;
        // Start and end lie far apart compared with the tolerance of 1.5, so an arrow or line that
        // comes back with its ends exchanged fails.
        shape.startPoint = QPointF(200, 300);
        shape.endPoint = QPointF(320, 380);
        // The box from (200, 300) to (320, 380) is 120 by 80. Half the line width of 2 is added on
        // each side, which gives 199, 299, 122 and 82.
        shape.bounds = QRectF(199, 299, 122, 82);
        // Recorded drawings turn semi-transparent strokes into filled outlines,
        // which hide a callout's pointer; callouts are drawn opaque here.
        shape.opacity = s.type == ShapeType::callout ? 1.0 : 0.8;
        add(s.name, shape, [shape](const AnyAnnotation& back) {
            const auto* b = back.as<ShapeAnnotation>();
            ASSERT_TRUE(b);
            // Rectangle and cloud, or line and arrow, share most of their other properties, so the
            // type itself has to survive the save.
            EXPECT_EQ(b->shapeType, shape.shapeType);
            EXPECT_EQ(b->lineWidth, shape.lineWidth);
            EXPECT_EQ(b->fillColor, shape.fillColor);
            EXPECT_EQ(b->borderStyle, shape.borderStyle);
            EXPECT_EQ(b->hatchPattern, shape.hatchPattern);
            EXPECT_EQ(b->arrowEndStyle, shape.arrowEndStyle);
            // The points are those of the unturned shape even in the turned cases. An import that
            // put the rotation into the points instead of the rotation field would fail here.
            EXPECT_TRUE(near(b->startPoint, shape.startPoint, 1.5)) << b->startPoint.x() << "," << b->startPoint.y();
            EXPECT_TRUE(near(b->endPoint, shape.endPoint, 1.5)) << b->endPoint.x() << "," << b->endPoint.y();
        });
    }

    {
        // Kept out of the table above because it comes back as a different kind, while the check
        // there demands a ShapeAnnotation.
        auto turned = make<ShapeAnnotation>(QRectF(199, 299, 122, 82), QStringLiteral("#2040E0"));
        turned.shapeType = ShapeType::rectangle;
        turned.lineWidth = 2;
        turned.startPoint = QPointF(200, 300);
        turned.endPoint = QPointF(320, 380);
        turned.rotation = 30;
        add("turned rectangle", turned, [](const AnyAnnotation& back) {
            // Saved as the closed polygon of its turned corners.
            const auto* b = back.as<PolyShapeAnnotation>();
            ASSERT_TRUE(b);
            EXPECT_TRUE(b->isClosed);
            // The closing corner is implied by isClosed, so four corners come back and not a fifth
            // repeating the first.
            EXPECT_EQ(b->vertices.size(), 4u);
        });
    }

    // Variant 0 is a bare text box, 1 is bold, centered, filled and has a dashed frame, and 2 is
    // italic, has a solid frame and is turned.
    for (int variant = 0; variant < 3; ++variant) {
        auto box = make<FreeTextAnnotation>(QRectF(100, 500, 180, 60), QStringLiteral("#303030"));
        // The line break is part of the comparison, so it must survive as a line break and not as
        // a space.
        box.text = QStringLiteral("Typed words\nsecond line");
        box.fontSize = 14;
        box.fontName = QStringLiteral("Helvetica");
        box.fontWeight = variant == 1 ? FontWeight::bold : FontWeight::regular;
        box.isItalic = variant == 2;
        box.textAlignment = variant == 1 ? TextAlignmentCode::center : TextAlignmentCode::left;
        box.autoSize = false;
        if (variant >= 1) {
            box.borderColor = QStringLiteral("#C02020");
            box.borderWidth = 2;
            box.borderStyle = variant == 1 ? BorderStyle::dashed : BorderStyle::solid;
        }
        if (variant == 1)
            box.backgroundColor = QStringLiteral("#FFF0C0");
        if (variant == 2)
            box.rotation = 45;
        add(variant == 0 ? "text box" : variant == 1 ? "framed text box" : "turned text box", box,
            [box](const AnyAnnotation& back) {
                const auto* b = back.as<FreeTextAnnotation>();
                ASSERT_TRUE(b);
                EXPECT_EQ(b->text, box.text);
                EXPECT_EQ(b->fontSize, box.fontSize);
                // The family is whatever the save resolved the name to on this system.
                EXPECT_EQ(b->fontWeight, box.fontWeight);
                EXPECT_EQ(b->isItalic, box.isItalic);
                EXPECT_EQ(b->textAlignment, box.textAlignment);
                EXPECT_EQ(b->backgroundColor, box.backgroundColor);
                EXPECT_EQ(b->borderColor, box.borderColor);
                // Without a border color there is no border to save, so style and width say
                // nothing about the result and are not compared.
                if (box.borderColor) {
                    EXPECT_EQ(b->borderStyle, box.borderStyle);
                    EXPECT_EQ(b->borderWidth, box.borderWidth);
                }
                EXPECT_EQ(b->autoSize, box.autoSize);
                // For the turned variant this also means the unturned box. The upright square
                // around 180 by 60 turned by 45 degrees is about 170 on each side, far outside the
                // tolerance of 2.5.
                EXPECT_TRUE(near(b->bounds, box.bounds, 2.5)) << b->bounds.x() << "," << b->bounds.y() << " "
                                                               << b->bounds.width() << "x" << b->bounds.height();
            });
    }

    // The comment icon goes with a note left at its defaults, the star with one that has a placed
    // and open popup and half opacity.
    for (NoteIconType icon : {NoteIconType::comment, NoteIconType::star}) {
        auto note = make<StickyNoteAnnotation>(QRectF(400, 600, 40, 40), QStringLiteral("#FFD700"));
        note.text = QStringLiteral("Look here");
        note.iconType = icon;
        if (icon == NoteIconType::star) {
            note.popupRect = QRectF(440, 500, 200, 120);
            note.popupOpen = true;
            note.opacity = 0.5;
        }
        add("note " + rawValue(icon).toStdString(), note, [note](const AnyAnnotation& back) {
            const auto* b = back.as<StickyNoteAnnotation>();
            ASSERT_TRUE(b);
            EXPECT_EQ(b->text, note.text);
            EXPECT_EQ(b->iconType, note.iconType);
            EXPECT_TRUE(near(b->bounds, note.bounds));
            // Runs for both notes, so a popup added by the save must not come back open where the
            // model had it closed.
            EXPECT_EQ(b->popupOpen, note.popupOpen);
            if (note.popupRect) { // every saved note gets a popup, so one always comes back
                EXPECT_TRUE(b->popupRect && near(*b->popupRect, *note.popupRect));
            }
        });
    }

    // Takes the types from the enumeration itself, so a markup type added later is covered without
    // a change here.
    for (TextMarkupType type : allCases<TextMarkupType>()) {
        auto markup = make<TextMarkupAnnotation>(QRectF(), type == TextMarkupType::highlight ? QStringLiteral("#FFD700")
                                                                                            : QStringLiteral("#E02020"));
        markup.markupType = type;
        // Two lines of text with different widths. Their union runs from y 684 to 714 and is as
        // wide as the longer line, which gives the bounds below.
        markup.quads = {QRectF(100, 700, 200, 14), QRectF(100, 684, 120, 14)};
        markup.bounds = QRectF(100, 684, 200, 30);
        // The highlight also tests a partial opacity; the other types are saved opaque.
        markup.opacity = type == TextMarkupType::highlight ? 0.4 : 1.0;
        add("markup " + rawValue(type).toStdString(), markup, [markup](const AnyAnnotation& back) {
            const auto* b = back.as<TextMarkupAnnotation>();
            ASSERT_TRUE(b);
            EXPECT_EQ(b->markupType, markup.markupType);
            ASSERT_EQ(b->quads.size(), markup.quads.size());
            // Compared by index: the quads must keep their order, not just their number.
            for (size_t i = 0; i < markup.quads.size(); ++i)
                EXPECT_TRUE(near(b->quads[i], markup.quads[i], 0.5));
        });
    }

    // Closed gives a filled polygon with a solid line, open a dotted polyline without a fill.
    for (bool closed : {true, false}) {
        auto poly = make<PolyShapeAnnotation>(QRectF(), QStringLiteral("#006060"));
        poly.vertices = {{300, 100}, {380, 120}, {360, 190}, {310, 170}};
        poly.isClosed = closed;
        poly.lineWidth = 3;
        poly.borderStyle = closed ? BorderStyle::solid : BorderStyle::dotted;
        if (closed)
            poly.fillColor = QStringLiteral("#A0E0E0");
        // The corners alone are not enough for the bounds, since the line's width reaches beyond
        // them.
        poly.bounds = PolyShapeAnnotation::boundingRect(poly.vertices, poly.lineWidth);
        add(closed ? "polygon" : "polyline", poly, [poly](const AnyAnnotation& back) {
            const auto* b = back.as<PolyShapeAnnotation>();
            ASSERT_TRUE(b);
            EXPECT_EQ(b->isClosed, poly.isClosed);
            EXPECT_EQ(b->lineWidth, poly.lineWidth);
            // For the polyline both sides are empty, so this also catches a fill that the save or
            // the import made up.
            EXPECT_EQ(b->fillColor, poly.fillColor);
            EXPECT_EQ(b->borderStyle, poly.borderStyle);
            ASSERT_EQ(b->vertices.size(), poly.vertices.size());
            // The order of the corners matters as well, since it decides which of them are joined.
            for (size_t i = 0; i < poly.vertices.size(); ++i)
                EXPECT_TRUE(near(b->vertices[i], poly.vertices[i], 0.01));
        });
    }

    {
        auto web = make<LinkAnnotation>(QRectF(50, 50, 120, 20), QStringLiteral("#0A7AFF"));
        web.linkType = LinkType::url;
        web.urlString = QStringLiteral("https://example.org/page");
        add("web link", web, [web](const AnyAnnotation& back) {
            const auto* b = back.as<LinkAnnotation>();
            ASSERT_TRUE(b);
            EXPECT_EQ(b->linkType, LinkType::url);
            EXPECT_EQ(b->urlString, web.urlString);
        });
        // Starts as a copy of the web link. The address has to be cleared, or the model would hold
        // two targets at once.
        auto page = web;
        page.linkType = LinkType::page;
        page.urlString.reset();
        // Indexes start at zero, so this is the second page, and the test's documents need at
        // least two pages for it to exist.
        page.targetPageIndex = 1;
        add("page link", page, [](const AnyAnnotation& back) {
            const auto* b = back.as<LinkAnnotation>();
            ASSERT_TRUE(b);
            EXPECT_EQ(b->linkType, LinkType::page);
            EXPECT_EQ(b->targetPageIndex, 1);
        });
    }
    {
        ImageStorageService images;
        const QString name = QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001.png");
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(QColor(200, 40, 40));
        // The model holds only a name, so the picture must be in the storage before the case is
        // saved.
        picture.save(images.pathForName(name).value_or(QString()));
        // 80 by 40 on the page for a picture of 40 by 20: twice the size in the same proportion,
        // which lets the check below tell the two sizes apart.
        auto image = make<ImageAnnotation>(QRectF(100, 100, 80, 40), QStringLiteral("#000000"));
        image.imageFileName = name;
        image.originalSize = QSizeF(40, 20);
        add("image", image, [](const AnyAnnotation& back) {
            const auto* b = back.as<ImageAnnotation>();
            ASSERT_TRUE(b);
            EXPECT_EQ(b->originalSize, QSizeF(80, 40)); // the picture as shown on the page
            // The import stores the picture again under the new annotation's own id, in upper case
            // and without braces, and does not reuse the name it was saved from.
            EXPECT_EQ(b->imageFileName, b->id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png"));
        });
        // Uses the same picture file as the image case. What tells the two apart after the import
        // is the chart's spec, which has to come back whole.
        auto chart = make<ChartAnnotation>(QRectF(300, 100, 120, 80), QStringLiteral("#000000"));
        chart.spec = ChartSpec::defaultSpec();
        chart.imageFileName = name;
        chart.originalSize = QSizeF(40, 20);
        add("chart", chart, [](const AnyAnnotation& back) {
            const auto* b = back.as<ChartAnnotation>();
            ASSERT_TRUE(b);
            EXPECT_EQ(b->spec, ChartSpec::defaultSpec());
        });
    }
    return out;
}

} // namespace

// Runs each model through a document of its own: save, reopen from disk, extract, then the common
// checks and those of the case. With one annotation to a file, the result needs no matching up.
TEST(NativeRoundTrip, EveryKindComesBack)
{
    TempEnvironment env;
    ImageStorageService images;
    QTemporaryDir dir;
    // Called after the environment and the storage exist, because building the picture cases
    // already writes a file.
    for (const Case& c : cases()) {
        PdfDocument doc = openPdf(PdfFixtureBuilder().addPages(2, {612, 792}).build());
        const QString path = dir.filePath(QStringLiteral("round.pdf"));
        Convert::SaveOptions options;
        // Save and extract get the same service: the first reads the picture from it, the second
        // stores the rebuilt one in it.
        options.imageService = &images;
        ASSERT_TRUE(Convert::save({c.model}, doc, path, options)) << c.name;
        PdfResult<PdfDocument> saved = PdfDocument::openFile(path);
        ASSERT_TRUE(saved.ok()) << c.name;
        const std::vector<AnyAnnotation> back = Convert::extract(saved.value(), &images);
        // Exactly one, so helpers written beside the annotation, such as the popup of a note, must
        // not come back as models of their own.
        ASSERT_EQ(back.size(), 1u) << c.name;
        // Adds both models in text form to whatever fails below, including failures inside the
        // case's own check.
        SCOPED_TRACE(c.name + "\n  saved: " + describe(c.model) + "\n  read:  " + describe(back[0]));
        // Skipped when the kind changed, as for the turned rectangle, whose polygon has the bounds
        // of its turned corners.
        if (c.model.annotationType() == back[0].annotationType()) {
            EXPECT_TRUE(near(back[0].bounds(), c.model.bounds(), 2.5));
        }
        const PdfObject dict = PdfObject::annotationDictionary(saved.value().page(0).annotations().value(0));
        // Opacity is compared only if the file has a place for it: an appearance stream or a /CA
        // entry. The other common fields are checked regardless.
        expectCommon(c.model, back[0], c.name, dict.get(u"AP").get(u"N").isStream() || dict.contains(u"CA"));
        c.check(back[0]);
    }
}

// Open, take out what was rebuilt, save again: nothing doubles, and another
// program's annotation that no reader rebuilds is saved as it was.
TEST(NativeRoundTrip, SavingTwiceKeepsOneOfEachAndForeignLeftovers)
{
    TempEnvironment env;
    ImageStorageService images;
    QTemporaryDir dir;
    // A page with another program's ink that has no strokes to rebuild.
    PdfDocument doc = openPdf(annotatedPdf({"<< /Type /Annot /Subtype /Ink /Rect [10 10 60 60] /InkList [[5]] /NM (foreign) >>"}));
    // A framed text box and an ink, two kinds that are rebuilt in different ways, next to the
    // foreign ink already on the page.
    auto box = make<FreeTextAnnotation>(QRectF(100, 500, 180, 60), QStringLiteral("#303030"));
    box.text = QStringLiteral("framed");
    box.borderColor = QStringLiteral("#C02020");
    box.borderWidth = 2;
    auto ink = make<InkAnnotation>(QRectF(), QStringLiteral("#1060C0"));
    ink.strokes = {{{100, 100}, {140, 130}}};
    ink.bounds = InkAnnotation::strokeBounds(ink.strokes, 1);

    std::vector<AnyAnnotation> models{AnyAnnotation(box), AnyAnnotation(ink)};
    // The first round saves the models made above; the second saves those read back from the first
    // file into the document opened from it. A duplicate or a loss would show as a wrong count in
    // either round.
    for (int round = 0; round < 2; ++round) {
        const QString path = dir.filePath(QStringLiteral("cycle%1.pdf").arg(round));
        Convert::SaveOptions options;
        options.imageService = &images;
        // In round 0 nobody has cleaned the document yet. By round 1 the removal at the end of the
        // round before has done so, and the save is told.
        options.managedAlreadyRemoved = round > 0;
        ASSERT_TRUE(Convert::save(models, doc, path, options));
        PdfResult<PdfDocument> saved = PdfDocument::openFile(path);
        ASSERT_TRUE(saved.ok());
        // Carries the saved file into the next round, so errors would build up instead of starting
        // afresh.
        doc = saved.value();
        // Keeps each model together with the annotation it was read from, which rebuiltTest needs
        // to tell the rebuilt ones from the rest.
        const std::vector<Convert::ExtractedAnnotation> found = Convert::extractWithSources(doc, &images);
        // The box and the ink. The foreign ink has a lone number in place of a point, yields no
        // model and must not be counted.
        ASSERT_EQ(found.size(), 2u) << "round " << round;
        // Looks at both places, because the order in which the models come back is not part of
        // what is tested.
        EXPECT_TRUE(found[0].model.is<FreeTextAnnotation>() || found[1].model.is<FreeTextAnnotation>());
        // The document is cleaned by what the import really rebuilt, not by kind. Otherwise the
        // old annotations would still be there when the next round adds the same models again.
        Convert::removeManagedAnnotations(doc, Convert::rebuiltTest(found));
        const QList<PdfAnnotation> left = doc.page(0).annotations();
        ASSERT_EQ(left.size(), 1) << "round " << round;
        // The name shows that the one left is the other program's ink and not one of ours that was
        // missed.
        EXPECT_EQ(left[0].value(QStringLiteral("/NM")).toString(), QStringLiteral("foreign"));
        // The models just read replace the ones that were saved, so the next round tests that
        // imported models can be saved in their turn.
        models.clear();
        for (const auto& e : found)
            models.push_back(e.model);
    }
}

#endif
