#include "SampleAnnotations.h"
#include "model/AnnotationCoding.h"

#include <gtest/gtest.h>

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

bool missingAllowed(AnnotationType t, const std::string& key)
{
    if (key == "author" || key == "subject")
        return true;
    const auto it = kMissingAllowed.find(t);
    return it != kMissingAllowed.end() && it->second.count(key);
}

TEST(StoredForm, EveryKindRoundTripsAndWritesCommonKeysFirst)
{
    const char* common[] = {"id", "pageIndex", "bounds", "color", "opacity", "rotation",
                            "isLocked", "createdAt", "modifiedAt", "author", "subject"};
    for (const AnyAnnotation& a : test::sampleAnnotations()) {
        SCOPED_TRACE(rawValue(a.annotationType()).toStdString());
        const auto json = encodeAnnotation(a);
        ASSERT_TRUE(json);
        size_t i = 0;
        for (auto it = json->begin(); i < std::size(common); ++it, ++i)
            EXPECT_EQ(it.key(), common[i]);
        EXPECT_EQ((*json)["id"], stored::uuidText(a.id()).toStdString());
        EXPECT_EQ((*json)["createdAt"], "2025-03-01T09:30:00Z");
        const auto back = decodeAnnotation(a.annotationType(), *json);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, a);
        const auto text = encodeAnnotationText(a);
        ASSERT_TRUE(text);
        EXPECT_EQ(decodeAnnotationText(a.annotationType(), *text), a);
    }
}

TEST(StoredForm, MissingNullAndWrongTypedKeysFollowEachKindsRules)
{
    for (const AnyAnnotation& a : test::sampleAnnotations()) {
        const auto json = *encodeAnnotation(a);
        for (const auto& [key, value] : json.items()) {
            SCOPED_TRACE(rawValue(a.annotationType()).toStdString() + "." + key);
            const bool allowed = missingAllowed(a.annotationType(), key);
            Json without = json;
            without.erase(key);
            EXPECT_EQ(decodeAnnotation(a.annotationType(), without).has_value(), allowed);
            Json nulled = json;
            nulled[key] = nullptr;
            EXPECT_EQ(decodeAnnotation(a.annotationType(), nulled).has_value(), allowed);
            Json wrong = json;
            wrong[key] = Json::object({{"x", 1}});
            EXPECT_FALSE(decodeAnnotation(a.annotationType(), wrong).has_value());
        }
    }
}

TEST(StoredForm, ValueFormsAreStrict)
{
    const AnyAnnotation redact = test::sampleAnnotations()[11];
    const Json good = *encodeAnnotation(redact);
    struct Case {
        const char* key;
        Json value;
        bool decodes;
    };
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
    EXPECT_EQ(back->createdAt(), QDateTime(QDate(2025, 3, 1), QTime(9, 30, 0), Qt::UTC));

    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        RedactAnnotation b = r;
        b.opacity = bad;
        EXPECT_FALSE(encodeAnnotation(b));
        InkAnnotation ink;
        static_cast<AnnotationBase&>(ink) = r;
        ink.strokes = {{{0, bad}}};
        EXPECT_FALSE(encodeAnnotation(ink));
    }
}

TEST(StoredForm, SlashesAreEscapedAndReadInBothForms)
{
    const AnyAnnotation ft = test::sampleAnnotations()[2];
    const QByteArray text = *encodeAnnotationText(ft);
    EXPECT_TRUE(text.contains("line two \\/ path"));
    EXPECT_FALSE(text.contains("two / path"));
    QByteArray plain = text;
    plain.replace("\\/", "/");
    EXPECT_EQ(decodeAnnotationText(AnnotationType::freeText, plain), ft);
}

TEST(StoredForm, DefaultsOfLenientMembers)
{
    const auto all = test::sampleAnnotations();
    auto strip = [&](size_t index, std::initializer_list<const char*> keys) {
        Json j = *encodeAnnotation(all[index]);
        for (const char* k : keys)
            j.erase(k);
        return *decodeAnnotation(all[index].annotationType(), j);
    };
    const auto shape = strip(1, {"fillColor", "borderStyle", "hatchPattern", "arrowEndStyle"});
    EXPECT_EQ(shape.as<ShapeAnnotation>()->arrowEndStyle, ArrowEndStyle::singleEnd);
    EXPECT_EQ(shape.as<ShapeAnnotation>()->hatchPattern, HatchPattern::none);
    EXPECT_EQ(shape.as<ShapeAnnotation>()->borderStyle, BorderStyle::solid);
    EXPECT_FALSE(shape.as<ShapeAnnotation>()->fillColor);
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

    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    Json m = *encodeAnnotation(all[15]);
    for (const char* k : {"opacity", "rotation", "isLocked", "createdAt", "modifiedAt", "isClosed", "scale",
                          "lineWidth", "fillColor", "borderStyle", "labelFontSize", "author", "subject"})
        m.erase(k);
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
    m["scale"] = Json::object({{"pageValue", 1}, {"pageUnit", "mm"}, {"realValue", 1}, {"realUnit", "mm"}});
    EXPECT_FALSE(decodeAnnotation(AnnotationType::measure, m)); // incomplete scale
}

TEST(StoredForm, EnumerationStringsAreExact)
{
    const auto all = test::sampleAnnotations();
    struct Case {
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
    EXPECT_EQ(encodeAnnotation(*decodeAnnotation(AnnotationType::freeText, ft))->at("fontWeight"), "bold");
    ft["fontWeight"] = "Bold";
    EXPECT_EQ(decodeAnnotation(AnnotationType::freeText, ft)->as<FreeTextAnnotation>()->fontWeight, FontWeight::regular);
    EXPECT_EQ(fromRawValue<AnnotationType>(QString("Ink")), std::nullopt);
    EXPECT_EQ(fromRawValue<AnnotationType>(QString("ink")), AnnotationType::ink);
    EXPECT_EQ(fromRawValue<MeasureUnit>(QString("inch")), std::nullopt);
    EXPECT_EQ(rawValue(MeasureUnit::inch), "in");
}

TEST(StoredForm, FreeTextVerticalAlignmentCodes)
{
    Json ft = *encodeAnnotation(test::sampleAnnotations()[2]);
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
    EXPECT_FALSE(decodeAnnotation(AnnotationType::freeText, ft));
    ft["verticalAlignment"] = 0;
    ft["textAlignment"] = 9;
    EXPECT_EQ(encodeAnnotation(*decodeAnnotation(AnnotationType::freeText, ft))->at("textAlignment"), 9);
}

} // namespace
