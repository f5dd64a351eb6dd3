/*
 * Pins down the JSON form of a single annotation: which keys are written and in what order, which
 * may be absent, and which values are refused. Most tests encode a sample, change one key in a
 * copy and decode it, so a failure points at that key. Samples are picked by their position in the
 * shared list. Decoding gives an empty optional for a record it refuses, and encoding does the
 * same for values that have no stored form, such as infinite numbers or dates outside years 1 to
 * 9999.
 */
#include "SampleAnnotations.h"
#include "model/AnnotationCoding.h"

#include <gtest/gtest.h>

#include <QTimeZone>
#include <limits>
#include <set>

using namespace davu;

namespace {

// Keys each kind reads with a default or as absent when missing; every other key is required.
const std::map<AnnotationType, std::set<std::string>> kMissingAllowed = {
    {AnnotationType::ink, {"pointWidths"}},
    {AnnotationType::shape, {"fillColor", "borderStyle", "hatchPattern", "arrowEndStyle"}},
    {AnnotationType::freeText,
     {"fontWeight", "isItalic", "verticalAlignment", "backgroundColor", "autoSize", "borderColor", "borderStyle",
      "borderWidth"}},
    {AnnotationType::stickyNote, {"popupRect", "popupOpen"}},
    {AnnotationType::polyShape, {"fillColor", "borderStyle"}},
    {AnnotationType::signature, {"pointWidths", "kind", "text", "fontId", "imageFileName"}},
    {AnnotationType::link, {"urlString", "targetPageIndex"}},
    {AnnotationType::measure,
     {"opacity", "rotation", "isLocked", "createdAt", "modifiedAt", "isClosed", "scale", "lineWidth", "fillColor",
      "borderStyle", "labelFontSize"}},
};

// Author and subject may be absent in each kind; other keys are looked up per kind. For "opacity"
// the answer is true for measure and false for ink, and a kind without a row in the table, such as
// stamp, requires all its other keys. A new optional key needs an entry in the table, or the test
// of absent keys fails.
bool missingAllowed(AnnotationType t, const std::string& key)
{
    if (key == "author" || key == "subject")
        return true;
    const auto it = kMissingAllowed.find(t);
    return it != kMissingAllowed.end() && it->second.count(key);
}

TEST(StoredForm, EveryKindRoundTripsAndWritesCommonKeysFirst)
{
    // The order in which the shared keys must be written. Author and subject are written only when
    // set, which the samples ensure.
    const char* common[] = {"id", "pageIndex", "bounds", "color", "opacity", "rotation",
                            "isLocked", "createdAt", "modifiedAt", "author", "subject"};
    for (const AnyAnnotation& a : test::sampleAnnotations()) {
        SCOPED_TRACE(rawValue(a.annotationType()).toStdString());
        const auto json = encodeAnnotation(a);
        ASSERT_TRUE(json);
        size_t i = 0;
        // Walks the object and the list side by side. This relies on the JSON type keeping the
        // order of insertion; sorted keys would put "author" before "id".
        for (auto it = json->begin(); i < std::size(common); ++it, ++i)
            EXPECT_EQ(it.key(), common[i]);
        EXPECT_EQ((*json)["id"], stored::uuidText(a.id()).toStdString());
        EXPECT_EQ((*json)["createdAt"], "2025-03-01T09:30:00Z");
        const auto back = decodeAnnotation(a.annotationType(), *json);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, a);
        const auto text = encodeAnnotationText(a);
        ASSERT_TRUE(text);
        // The text form is a separate path through the coder, so it gets its own round trip
        // besides the one on the JSON tree.
        EXPECT_EQ(decodeAnnotationText(a.annotationType(), *text), a);
    }
}

TEST(StoredForm, MissingNullAndWrongTypedKeysFollowEachKindsRules)
{
    for (const AnyAnnotation& a : test::sampleAnnotations()) {
        const auto json = *encodeAnnotation(a);
        // The keys come from the encoded sample itself, so a member the sample leaves unset would
        // not be tested here.
        for (const auto& [key, value] : json.items()) {
            SCOPED_TRACE(rawValue(a.annotationType()).toStdString() + "." + key);
            const bool allowed = missingAllowed(a.annotationType(), key);
            Json without = json;
            without.erase(key);
            EXPECT_EQ(decodeAnnotation(a.annotationType(), without).has_value(), allowed);
            Json nulled = json;
            nulled[key] = nullptr;
            // Null must count the same as an absent key: accepted where absence is, refused
            // elsewhere.
            EXPECT_EQ(decodeAnnotation(a.annotationType(), nulled).has_value(), allowed);
            Json wrong = json;
            // An object of this shape fits none of the keys. Even an optional key must then fail
            // the whole record instead of falling back to its default.
            wrong[key] = Json::object({{"x", 1}});
            EXPECT_FALSE(decodeAnnotation(a.annotationType(), wrong).has_value());
        }
    }
}

TEST(StoredForm, ValueFormsAreStrict)
{
    // Index 11 is the redact sample, which sets only shared members, so these cases test the rules
    // common to the kinds.
    const AnyAnnotation redact = test::sampleAnnotations()[11];
    const Json good = *encodeAnnotation(redact);
    struct Case {
        const char* key;
        Json value;
        bool decodes;
    };
    // The values show how far reading bends: 2.0 counts as the integer 2, but 2.5 and the text "2"
    // do not. Bounds must be two pairs, so [[1,2],[3,4]] is read and [1,2,3,4] is refused. A date
    // needs its time and a real month.
    const Case cases[] = {
        {"id", "6f1c2a9e-4b3d-4e8a-9c71-2d5b8e0f3a6b", true}, // lower case is read
        {"id", "6F1C2A9E4B3D4E8A9C712D5B8E0F3A6B", false},
        {"id", 12, false},
        {"createdAt", "2025-03-01T09:30:00.750Z", true},
        {"createdAt", "2025-03-01T09:30:00+02:00", true},
        {"createdAt", "2025-03-01", false},
        {"createdAt", "yesterday", false},
        {"createdAt", "2025-13-01T09:30:00Z", false},
        {"pageIndex", 2.0, true},
        {"pageIndex", 2.5, false},
        {"pageIndex", "2", false},
        {"bounds", Json::array({Json::array({1, 2}), Json::array({3, 4})}), true},
        {"bounds", Json::array({1, 2, 3, 4}), false},
        {"bounds", Json::array({Json::array({1, 2}), Json::array({3})}), false},
        {"opacity", "1", false},
        {"isLocked", 0, false},
        {"color", "not a colour", true}, // colour text is not checked
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value.dump());
        Json j = good;
        j[c.key] = c.value;
        EXPECT_EQ(decodeAnnotation(AnnotationType::redact, j).has_value(), c.decodes);
    }
}

TEST(StoredForm, DatesLoseFractionsAndNonFiniteNumbersFailEncoding)
{
    RedactAnnotation r;
    static_cast<AnnotationBase&>(r) = AnnotationBase::fresh(0, QRectF(0, 0, 10, 10));
    r.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0, 750), Qt::UTC);
    const auto back = decodeAnnotation(AnnotationType::redact, *encodeAnnotation(r));
    ASSERT_TRUE(back);
    // The 750 milliseconds are cut off, not rounded: rounding would have given 09:30:01.
    EXPECT_EQ(back->createdAt(), QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0), Qt::UTC));

    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        RedactAnnotation b = r;
        b.opacity = bad;
        EXPECT_FALSE(encodeAnnotation(b));
        InkAnnotation ink;
        // The ink takes its base from the good record, so the bad coordinate inside the stroke is
        // the only thing that can fail it.
        static_cast<AnnotationBase&>(ink) = r;
        ink.strokes = {{{0, bad}}};
        EXPECT_FALSE(encodeAnnotation(ink));
    }
}

TEST(StoredForm, DatesWithoutAStoredFormFailEncodingInsteadOfBeingWrittenUnreadable)
{
    // A record made without fresh() still has dates it can be stored with.
    const RedactAnnotation plain;
    const auto plainText = encodeAnnotationText(plain);
    ASSERT_TRUE(plainText);
    EXPECT_EQ(decodeAnnotationText(AnnotationType::redact, *plainText), AnyAnnotation(plain));

    const AnyAnnotation sample = test::sampleAnnotations()[0];
    struct Case {
        const char* what;
        QDateTime date;
        bool encodes;
    };
    // A stored date has a year of four digits, which gives the limits 1 and 9999. Qt has no year
    // 0, so 31 December of year -1 is the day just before the first date that can be stored.
    const Case cases[] = {
        {"invalid", QDateTime(), false},
        {"year 10000", QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC), false},
        {"before year 1", QDateTime(QDate(-1, 12, 31), QTime(0, 0), Qt::UTC), false},
        {"year 1", QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), true},
        {"year 9999", QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC), true},
        {"offset zone", QDateTime(QDate(2025, 3, 1), QTime(11, 30), QTimeZone(7200)), true},
    };
    for (const Case& c : cases) {
        // Tries each date in both members while the other keeps its good value, so a check on only
        // one of them would be caught.
        for (const bool created : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (created ? " createdAt" : " modifiedAt"));
            InkAnnotation ink = *sample.as<InkAnnotation>();
            (created ? ink.createdAt : ink.modifiedAt) = c.date;
            const auto json = encodeAnnotation(ink);
            ASSERT_EQ(json.has_value(), c.encodes);
            if (!c.encodes)
                continue;
            // Whatever is written reads back as the same instant.
            const auto back = decodeAnnotation(AnnotationType::ink, *json);
            ASSERT_TRUE(back);
            // Compares instants, not zones: 11:30 at an offset of 7200 seconds is stored and read
            // back as 09:30 UTC and still counts as equal.
            EXPECT_EQ(created ? back->createdAt() : back->modifiedAt(), c.date);
        }
    }
}

TEST(StoredForm, IntegersReadOnlyWhenTheWrittenValueIsExactlyInRange)
{
    const Json good = *encodeAnnotation(test::sampleAnnotations()[11]);
    struct Case {
        const char* text;
        std::optional<qint64> read;
    };
    // An empty expectation means the whole record is refused, not that the page becomes 0. A real
    // is read only when it is whole and still exact: -4e2 gives -400, while 9007199254740993.0
    // becomes ...992 as a double and must not pass for the number written.
    const Case cases[] = {
        {"0", 0},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},  // just above the signed range
        {"18446744073709551615", std::nullopt}, // would wrap to -1
        {"18446744073709551616", std::nullopt}, // beyond 64 bits: parsed as a real
        {"-9223372036854775809", std::nullopt},
        {"3.0", 3},
        {"-4e2", -400},
        {"2.5", std::nullopt},
        {"-0.5", std::nullopt},
        {"9007199254740991.0", 9007199254740991},
        {"9007199254740993.0", std::nullopt}, // rounds to another integer as a real
        {"1e19", std::nullopt},
        {"-1e300", std::nullopt},
        {"true", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Json j = good;
        // The number is parsed from text so that it gets the type a real file would give it:
        // signed, unsigned or real. A C++ literal would fix the type beforehand.
        j["pageIndex"] = Json::parse(c.text);
        const auto a = decodeAnnotation(AnnotationType::redact, j);
        ASSERT_EQ(a.has_value(), c.read.has_value());
        if (a) {
            EXPECT_EQ(a->pageIndex(), *c.read);
        }
    }
}

TEST(StoredForm, NullOptionalTextReadsAbsentAndIsLeftOutWhenWritten)
{
    for (const char* key : {"author", "subject"}) {
        for (const AnyAnnotation& a : test::sampleAnnotations()) {
            SCOPED_TRACE(rawValue(a.annotationType()).toStdString() + "." + key);
            Json j = *encodeAnnotation(a);
            // The key must already be there, so that setting it to null replaces a member and the
            // size check below holds.
            ASSERT_TRUE(j.contains(key));
            j[key] = nullptr;
            const auto back = decodeAnnotation(a.annotationType(), j);
            ASSERT_TRUE(back);
            const AnnotationBase& base = back->base();
            EXPECT_FALSE(std::string(key) == "author" ? base.author : base.subject);
            const Json written = *encodeAnnotation(*back);
            EXPECT_FALSE(written.contains(key));
            // Exactly one member fewer than was read: the key is left out, not written as null,
            // and nothing else is lost.
            EXPECT_EQ(written.size(), j.size() - 1);
        }
    }
}

TEST(StoredForm, SlashesAreEscapedAndReadInBothForms)
{
    const AnyAnnotation ft = test::sampleAnnotations()[2];
    const QByteArray text = *encodeAnnotationText(ft);
    EXPECT_TRUE(text.contains("line two \\/ path"));
    EXPECT_FALSE(text.contains("two / path"));
    // Turns each escaped slash back into a plain one, which is equally valid JSON, and the result
    // must decode to the same annotation.
    QByteArray plain = text;
    plain.replace("\\/", "/");
    EXPECT_EQ(decodeAnnotationText(AnnotationType::freeText, plain), ft);
}

TEST(StoredForm, DefaultsOfLenientMembers)
{
    const auto all = test::sampleAnnotations();
    // Erases the given keys from a sample and decodes the rest. The result is dereferenced without
    // a check, so pass only keys the kind can do without.
    auto strip = [&](size_t index, std::initializer_list<const char*> keys) {
        Json j = *encodeAnnotation(all[index]);
        for (const char* k : keys)
            j.erase(k);
        return *decodeAnnotation(all[index].annotationType(), j);
    };
    const auto shape = strip(1, {"fillColor", "borderStyle", "hatchPattern", "arrowEndStyle"});
    // The sample has a double end, dots and a dashed border, so none of these defaults can be a
    // value left over from it.
    EXPECT_EQ(shape.as<ShapeAnnotation>()->arrowEndStyle, ArrowEndStyle::singleEnd);
    EXPECT_EQ(shape.as<ShapeAnnotation>()->hatchPattern, HatchPattern::none);
    EXPECT_EQ(shape.as<ShapeAnnotation>()->borderStyle, BorderStyle::solid);
    EXPECT_FALSE(shape.as<ShapeAnnotation>()->fillColor);
    // An absent fill stays absent when written again, so reading and saving does not add the key.
    EXPECT_FALSE(encodeAnnotation(shape)->contains("fillColor"));

    const auto ft = strip(2, {"fontWeight", "isItalic", "verticalAlignment", "backgroundColor", "borderColor",
                              "borderStyle", "borderWidth", "autoSize"});
    const auto* f = ft.as<FreeTextAnnotation>();
    EXPECT_EQ(f->fontWeight, FontWeight::regular);
    EXPECT_FALSE(f->isItalic);
    EXPECT_FALSE(f->verticalAlignment);
    EXPECT_FALSE(f->backgroundColor);
    EXPECT_FALSE(f->borderColor);
    EXPECT_EQ(f->borderStyle, BorderStyle::solid);
    EXPECT_EQ(f->borderWidth, 1.0);
    EXPECT_TRUE(f->autoSize);

    // Absent dates are read as the time of decoding. The second of slack allows for a clock value
    // cut to whole seconds.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    Json m = *encodeAnnotation(all[15]);
    for (const char* k : {"opacity", "rotation", "isLocked", "createdAt", "modifiedAt", "isClosed", "scale",
                          "lineWidth", "fillColor", "borderStyle", "labelFontSize", "author", "subject"})
        m.erase(k);
    // The default for closed depends on the kind of measurement: with the key absent, an area
    // reads as closed and a distance as open.
    m["kind"] = "area";
    const auto area = decodeAnnotation(AnnotationType::measure, m);
    ASSERT_TRUE(area);
    const auto* ma = area->as<MeasureAnnotation>();
    EXPECT_TRUE(ma->isClosed);
    EXPECT_EQ(ma->scale, MeasureScale::defaultScale());
    EXPECT_EQ(ma->lineWidth, 1.5);
    EXPECT_EQ(ma->labelFontSize, 12.0);
    EXPECT_EQ(ma->opacity, 1.0);
    EXPECT_EQ(ma->rotation, 0.0);
    EXPECT_FALSE(ma->isLocked);
    EXPECT_FALSE(ma->author);
    EXPECT_GE(ma->createdAt, before);
    EXPECT_GE(ma->modifiedAt, before);
    m["kind"] = "distance";
    EXPECT_FALSE(decodeAnnotation(AnnotationType::measure, m)->as<MeasureAnnotation>()->isClosed);
    // An absent scale gets the default, but one that is present must be whole. This one has four
    // members where the sample scale is built from five values, so the record is refused.
    m["scale"] = Json::object({{"pageValue", 1}, {"pageUnit", "mm"}, {"realValue", 1}, {"realUnit", "mm"}});
    EXPECT_FALSE(decodeAnnotation(AnnotationType::measure, m)); // incomplete scale
}

TEST(StoredForm, EnumerationStringsAreExact)
{
    const auto all = test::sampleAnnotations();
    struct Case {
        // Position in the sample list: 1 is shape, 2 free text, 3 sticky note, 6 signature, 8 text
        // markup, 10 link and 15 measure.
        size_t kind;
        const char* key;
        const char* value;
        bool decodes;
    };
    const Case cases[] = {
        {1, "borderStyle", "Dashed", false},   {1, "borderStyle", "dashed", true},
        {1, "arrowEndStyle", "single", false}, {2, "fontWeight", "semibold", true},
        {2, "fontWeight", "light", true},      {3, "iconType", "question", false},
        {3, "iconType", "help", true},         {10, "linkType", "URL", false},
        {8, "markupType", "Highlight", false}, {6, "kind", "typed", false},
        {15, "kind", "Area", false},           {15, "borderStyle", "none", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        Json j = *encodeAnnotation(all[c.kind]);
        j[c.key] = c.value;
        EXPECT_EQ(decodeAnnotation(all[c.kind].annotationType(), j).has_value(), c.decodes);
    }
    Json ft = *encodeAnnotation(all[2]);
    ft["fontWeight"] = "semibold";
    // "semibold" is read as bold and therefore written back as "bold", so this text does not
    // survive a round trip.
    EXPECT_EQ(encodeAnnotation(*decodeAnnotation(AnnotationType::freeText, ft))->at("fontWeight"), "bold");
    ft["fontWeight"] = "Bold";
    // An unknown weight falls back to regular, unlike the border and arrow styles above, where an
    // unknown text fails the record. The case of the letters counts, so "Bold" is unknown.
    EXPECT_EQ(decodeAnnotation(AnnotationType::freeText, ft)->as<FreeTextAnnotation>()->fontWeight, FontWeight::regular);
    EXPECT_EQ(fromRawValue<AnnotationType>(QString("Ink")), std::nullopt);
    EXPECT_EQ(fromRawValue<AnnotationType>(QString("ink")), AnnotationType::ink);
    // The stored text is "in", not the name of the enumerator, so the two must not be mixed up.
    EXPECT_EQ(fromRawValue<MeasureUnit>(QString("inch")), std::nullopt);
    EXPECT_EQ(rawValue(MeasureUnit::inch), "in");
}

TEST(StoredForm, FreeTextVerticalAlignmentCodes)
{
    Json ft = *encodeAnnotation(test::sampleAnnotations()[2]);
    // Only 0 and 2 carry a meaning. The codes 1 and 7 read as no alignment, and the key is then
    // left out on writing, so the number is not kept.
    const std::pair<Json, std::optional<TextVerticalAlignment>> cases[] = {
        {0, TextVerticalAlignment::top}, {1, std::nullopt}, {2, TextVerticalAlignment::bottom}, {7, std::nullopt}};
    for (const auto& [code, expected] : cases) {
        ft["verticalAlignment"] = code;
        const auto a = decodeAnnotation(AnnotationType::freeText, ft);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->as<FreeTextAnnotation>()->verticalAlignment, expected);
        EXPECT_EQ(encodeAnnotation(*a)->contains("verticalAlignment"), expected.has_value());
    }
    ft["verticalAlignment"] = "top";
    // An unknown number is tolerated, but text in its place fails the whole record.
    EXPECT_FALSE(decodeAnnotation(AnnotationType::freeText, ft));
    ft["verticalAlignment"] = 0;
    ft["textAlignment"] = 9;
    // The text alignment is held as a plain number, so an unknown code such as 9 is written back
    // as it was read.
    EXPECT_EQ(encodeAnnotation(*decodeAnnotation(AnnotationType::freeText, ft))->at("textAlignment"), 9);
}

} // namespace
