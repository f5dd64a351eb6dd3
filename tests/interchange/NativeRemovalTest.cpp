// Which native annotations leave an open document because we draw them
// ourselves, and which stay so that the next save keeps them.
#include "InterchangeTestSupport.h"

#include "interchange/NativePDFAnnotationConverter.h"
#include "interchange/PrivateKeys.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace davu;
using namespace davu::test;
namespace NPC = davu::NativePDFAnnotationConverter;

namespace {

// An annotation with an appearance, as another program would write it.
PdfAnnotation drawnAnnotation(const QString& type, const QRectF& bounds = QRectF(10, 10, 40, 40))
{
    // The drawer is set before updateAppearance, which needs something to draw. The fill starts at
    // (0, 0) because the drawer works in the annotation's own space and gets only a size, not a
    // place on the page.
    PdfAnnotation a = PdfAnnotation::create(type, bounds);
    a.setAppearanceDrawer([](QPainter& p, const QSizeF& size) { p.fillRect(QRectF(QPointF(0, 0), size), Qt::red); });
    a.updateAppearance();
    return a;
}

// The counterpart without an appearance. For kinds such as Stamp and Caret this is what decides
// whether they stay.
PdfAnnotation plain(const QString& type, const QRectF& bounds = QRectF(10, 10, 40, 40))
{
    return PdfAnnotation::create(type, bounds);
}

// One annotation with its expected fate; the reason is printed when a check fails. The annotation
// kept here still compares equal to the one on the page after it is added, which is how it is
// looked up later.
struct Entry {
    PdfAnnotation annotation;
    bool stays;
    const char* why;
};

} // namespace

// Puts many annotations on one page and removes once, so that a rule for one kind cannot disturb
// another unnoticed. Several kinds occur twice, once leaving and once staying, with a single
// difference between them.
TEST(NativeRemoval, ManagedAnnotationsLeaveAndOthersStay)
{
    PdfDocument doc = blankDocument(2);
    PdfPage page = doc.page(0);

    PdfAnnotation ownLink = plain(QStringLiteral("Link"));
    // Our link mark is the text "1". The next link has the same key with the number 1 and must
    // count as foreign, while the sound and file marks below are numbers.
    ownLink.setValue(PrivateKeys::link, QStringLiteral("1"));
    PdfAnnotation numberLink = plain(QStringLiteral("Link"));
    numberLink.setValue(PrivateKeys::link, qlonglong(1));
    PdfAnnotation ink = plain(QStringLiteral("Ink"));
    // One stroke of two points is enough for the ink to be rebuilt from its data, without an
    // appearance.
    ink.setInkPaths({{QPointF(1, 1), QPointF(5, 5)}});
    PdfAnnotation ownSound = plain(QStringLiteral("Sound"));
    ownSound.setValue(PrivateKeys::audio, qlonglong(1));
    PdfAnnotation ownFile = plain(QStringLiteral("FileAttachment"));
    ownFile.setValue(PrivateKeys::file, qlonglong(1));
    PdfAnnotation polygon = plain(QStringLiteral("Polygon"));
    // A flat list of x and y in turn: the corners (10, 10), (50, 10) and (30, 40).
    polygon.setValue(QStringLiteral("/Vertices"), QVariantList{10, 10, 50, 10, 30, 40});

    // Nine of these are expected to leave, and the count and the log line below repeat that
    // number; a new entry that leaves changes both.
    const std::vector<Entry> entries = {
        {plain(QStringLiteral("Square")), false, "managed shape"},
        {plain(QStringLiteral("Highlight")), false, "managed markup"},
        {drawnAnnotation(QStringLiteral("Caret")), false, "caret, imported as a picture"},
        {drawnAnnotation(QStringLiteral("Stamp")), false, "stamp with an appearance"},
        {ink, false, "ink with strokes"},
        {polygon, false, "polygon with vertices"},
        {ownLink, false, "our own link"},
        {ownSound, false, "our own voice note"},
        {ownFile, false, "our own attached file"},
        {plain(QStringLiteral("Sound")), true, "another program's sound, not read"},
        {plain(QStringLiteral("FileAttachment")), true, "another program's attachment, not read"},
        {numberLink, true, "link marked with a number, not our text"},
        {plain(QStringLiteral("Link")), true, "foreign link"},
        {plain(QStringLiteral("Widget")), true, "form field"},
        {plain(QStringLiteral("Watermark")), true, "unmanaged kind"},
        {plain(QStringLiteral("Ink")), true, "ink nothing can rebuild"},
        {plain(QStringLiteral("Stamp")), true, "stamp without an appearance to picture"},
        {plain(QStringLiteral("Caret")), true, "caret without an appearance"},
        {plain(QStringLiteral("PolyLine")), true, "polyline without vertices"},
    };
    for (const Entry& e : entries)
        ASSERT_TRUE(page.addAnnotation(e.annotation).ok()) << e.why;

    // Page 2 holds a form field alone: it keeps it, and is no page changed.
    ASSERT_TRUE(doc.page(1).addAnnotation(plain(QStringLiteral("Widget"))).ok());
    std::set<int> changed;
    testing::internal::CaptureStderr();
    // The empty second argument selects the built-in rule for what is managed. The set collects
    // zero-based indexes of pages that lost something, so page index 1 with its lone form field
    // must not appear in it.
    EXPECT_EQ(NPC::removeManagedAnnotations(doc, {}, &changed), 9);
    EXPECT_EQ(changed, std::set<int>{0});
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("[PDFAnnotation] Removed 9 managed native annotations from memory"), std::string::npos) << log;

    // The page handle was taken before the removal and is asked again here, so it has to show the
    // page as it is now.
    const QList<PdfAnnotation> left = page.annotations();
    for (const Entry& e : entries)
        EXPECT_EQ(left.contains(e.annotation), e.stays) << e.why;

    // A second call finds nothing and says nothing.
    testing::internal::CaptureStderr();
    // Silence matters as much as the zero: the log line belongs to a call that removed something.
    EXPECT_EQ(NPC::removeManagedAnnotations(doc), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string());
}

// A popup shares the fate of the parent whose /Popup names it. One without a parent goes, and one
// that merely points at a leaving parent stays, since that parent does not claim it.
TEST(NativeRemoval, PopupsStayOnlyWithAParentThatStays)
{
    PdfDocument doc = blankDocument();
    PdfPage page = doc.page(0);
    struct Case {
        const char* parentType; // nullptr: no parent
        bool parentHasAppearance;
        bool popupStays;
        // True by default, so that only the last row has to state it.
        bool named = true; // the parent's /Popup names it
    } cases[] = {
        {"Widget", false, true},  {"Ink", true, false},          {"Sound", false, true},
        {"FileAttachment", false, true}, {nullptr, false, false}, {"Stamp", false, true},
        // Another program's extra popup: the parent that goes does not name it.
        {"Ink", true, true, false},
    };
    QList<PdfAnnotation> popups;
    for (const Case& c : cases) {
        PdfAnnotation popup = plain(QStringLiteral("Popup"), QRectF(100, 100, 180, 120));
        if (c.parentType) {
            PdfAnnotation parent = c.parentHasAppearance ? drawnAnnotation(QString::fromLatin1(c.parentType))
                                                         : plain(QString::fromLatin1(c.parentType));
            // An appearance alone is not what makes ink leave; it needs strokes to be rebuilt
            // from. For ink the flag therefore adds both.
            if (QLatin1String(c.parentType) == QLatin1String("Ink") && c.parentHasAppearance)
                parent.setInkPaths({{QPointF(1, 1), QPointF(2, 2)}});
            ASSERT_TRUE(page.addAnnotation(parent).ok());
            ASSERT_TRUE(page.addAnnotation(popup).ok());
            // Parent and popup are both on the page before they are linked. The call sets the link
            // in both directions, /Popup on the parent and /Parent on the popup.
            ASSERT_TRUE(parent.setPopup(popup).ok());
            // Clearing the popup afterwards takes away just the parent's side, which leaves a
            // popup that still points at a parent not naming it.
            if (!c.named)
                ASSERT_TRUE(parent.setPopup({}).ok()); // /Parent stays
        } else {
            ASSERT_TRUE(page.addAnnotation(popup).ok());
        }
        popups.append(popup);
    }
    NPC::removeManagedAnnotations(doc);
    const QList<PdfAnnotation> left = page.annotations();
    // The popups were appended in the order of the rows, so one index serves both lists. A failed
    // assertion in the loop above ends the test before they could drift apart.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(left.contains(popups[qsizetype(i)]), cases[i].popupStays)
            << (cases[i].parentType ? cases[i].parentType : "no parent") << (cases[i].named ? "" : ", not named");
}

// With nothing to take out, the call must return zero, log nothing and leave the field in place.
TEST(NativeRemoval, DocumentsWithOnlyFormFieldsLoseNothing)
{
    PdfDocument doc = blankDocument();
    ASSERT_TRUE(doc.page(0).addAnnotation(plain(QStringLiteral("Widget"))).ok());
    testing::internal::CaptureStderr();
    EXPECT_EQ(NPC::removeManagedAnnotations(doc), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string());
    EXPECT_EQ(doc.page(0).annotations().size(), 1);
}

// Another program's annotation that no reader can rebuild is saved again
// rather than lost; the import may name exactly what it rebuilt.
TEST(NativeRemoval, UnrebuildableForeignAnnotationsSurviveASave)
{
    PdfDocument doc = blankDocument();
    // Ink without strokes, the same kind of annotation that stays in the first test, here followed
    // through a real save.
    PdfAnnotation bare = plain(QStringLiteral("Ink"));
    bare.setValue(QStringLiteral("/T"), QStringLiteral("Other program"));
    ASSERT_TRUE(doc.page(0).addAnnotation(bare).ok());
    QTemporaryDir dir;
    // The model list is empty, so whatever the saved page holds can have come only from the open
    // document.
    ASSERT_TRUE(NPC::save({}, doc, dir.filePath("s.pdf")));
    PdfResult<PdfDocument> saved = PdfDocument::openFile(dir.filePath("s.pdf"));
    ASSERT_TRUE(saved.ok());
    ASSERT_EQ(saved.value().page(0).annotations().size(), 1);
    EXPECT_EQ(saved.value().page(0).annotations()[0].value("/T").toString(), QStringLiteral("Other program"));

    // With the import's own answer, what it rebuilt leaves and the rest stays.
    PdfAnnotation rebuilt = plain(QStringLiteral("Square"));
    ASSERT_TRUE(doc.page(0).addAnnotation(rebuilt).ok());
    // The test function picks one annotation by equality, so exactly one leaves. The bare ink is
    // still on the open document after the save above and must remain the only one.
    EXPECT_EQ(NPC::removeManagedAnnotations(doc, [&](const PdfAnnotation& a) { return a == rebuilt; }), 1);
    EXPECT_EQ(doc.page(0).annotations(), QList<PdfAnnotation>{bare});
}
