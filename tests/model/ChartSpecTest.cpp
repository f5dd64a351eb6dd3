#include "model/ChartSpec.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace davu;

namespace {

// Key order carries no meaning, so JSON is compared unordered.
nlohmann::json unordered(const Json& v)
{
    return nlohmann::json::parse(v.dump());
}

Json defaultJson()
{
    return *ChartSpec::defaultSpec().toJson();
}

TEST(ChartSpec, DefaultDescriptionAndItsJson)
{
    const auto expected = nlohmann::json::parse(R"({
        "chartType": "bar", "title": "", "subtitle": "", "categories": ["A", "B", "C"],
        "series": [{"name": "", "values": [10, 20, 15], "colorHex": "#378ADD"}],
        "xAxisTitle": "", "yAxisTitle": "", "numberFormat": "grouped",
        "style": {"paletteID": "vivid", "legendPosition": "bottom", "showGrid": true,
                  "showValueLabels": false, "showAxisLabels": true, "padding": 0,
                  "cornerRadius": 0, "useGradient": false}})");
    const auto written = ChartSpec::defaultSpec().toJson();
    ASSERT_TRUE(written);
    EXPECT_EQ(unordered(*written), expected) << written->dump();
    EXPECT_EQ(ChartSpec::fromJson(*written), ChartSpec::defaultSpec());

    // The same description with its keys in another order.
    Json reversed = Json::object();
    for (auto it = written->rbegin(); it != written->rend(); ++it)
        reversed[it.key()] = it.value();
    EXPECT_EQ(ChartSpec::fromJson(reversed), ChartSpec::defaultSpec());
}

TEST(ChartSpec, DecodingKeepsOptionalKeysOptionalAndRejectsTheRest)
{
    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        bool decodes;
    };
    const Case cases[] = {
        {"unknown keys are ignored", [](Json& j) { j["extra"] = 1; j["style"]["glow"] = true; }, true},
        {"padding missing", [](Json& j) { j["style"].erase("padding"); }, true},
        {"padding null", [](Json& j) { j["style"]["padding"] = nullptr; }, true},
        {"fontName null", [](Json& j) { j["style"]["fontName"] = nullptr; }, true},
        {"empty categories and values", [](Json& j) { j["categories"] = Json::array(); j["series"][0]["values"] = Json::array(); }, true},
        {"no series", [](Json& j) { j["series"] = Json::array(); }, true},
        {"cornerRadius missing", [](Json& j) { j["style"].erase("cornerRadius"); }, false},
        {"cornerRadius null", [](Json& j) { j["style"]["cornerRadius"] = nullptr; }, false},
        {"series colorHex missing", [](Json& j) { j["series"][0].erase("colorHex"); }, false},
        {"series name missing", [](Json& j) { j["series"][0].erase("name"); }, false},
        {"title missing", [](Json& j) { j.erase("title"); }, false},
        {"style missing", [](Json& j) { j.erase("style"); }, false},
        {"useGradient missing", [](Json& j) { j["style"].erase("useGradient"); }, false},
        {"chartType differs in case", [](Json& j) { j["chartType"] = "Bar"; }, false},
        {"chartType names no kind", [](Json& j) { j["chartType"] = "bubble"; }, false},
        {"chartType as a number", [](Json& j) { j["chartType"] = 1; }, false},
        {"numberFormat unknown", [](Json& j) { j["numberFormat"] = "currencyUSD"; }, false},
        {"legendPosition unknown", [](Json& j) { j["style"]["legendPosition"] = "Hidden"; }, false},
        {"showGrid as text", [](Json& j) { j["style"]["showGrid"] = "true"; }, false},
        {"padding as text", [](Json& j) { j["style"]["padding"] = "0"; }, false},
        {"fontName as a number", [](Json& j) { j["style"]["fontName"] = 3; }, false},
        {"value as text", [](Json& j) { j["series"][0]["values"][1] = "20"; }, false},
        {"series as an object", [](Json& j) { j["series"] = j["series"][0]; }, false},
        {"series entry not an object", [](Json& j) { j["series"][0] = "x"; }, false},
        {"category as a number", [](Json& j) { j["categories"][0] = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json j = defaultJson();
        c.edit(j);
        EXPECT_EQ(ChartSpec::fromJson(j).has_value(), c.decodes);
    }
    EXPECT_FALSE(ChartSpec::fromJson(Json::array()));
    EXPECT_FALSE(ChartSpec::fromJson(Json("bar")));
}

TEST(ChartSpec, AbsentPaddingAndFontNameStayAbsent)
{
    for (const bool asNull : {false, true}) {
        SCOPED_TRACE(asNull ? "null" : "missing");
        Json j = defaultJson();
        if (asNull)
            j["style"]["padding"] = nullptr;
        else
            j["style"].erase("padding");
        j["style"]["fontName"] = nullptr;
        const auto read = ChartSpec::fromJson(j);
        ASSERT_TRUE(read);
        EXPECT_FALSE(read->style.padding);
        EXPECT_FALSE(read->style.fontName);
        const Json back = *read->toJson();
        EXPECT_FALSE(back["style"].contains("padding"));
        EXPECT_FALSE(back["style"].contains("fontName"));
    }
    Json j = defaultJson();
    j["style"]["legendPosition"] = "hidden";
    j["style"]["fontName"] = "";
    j["style"]["padding"] = 12.5;
    j["categories"] = Json::array();
    j["series"][0]["values"] = Json::array();
    const auto read = ChartSpec::fromJson(j);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->style.legendPosition, ChartLegendPosition::hidden);
    EXPECT_EQ(read->style.fontName, QString());
    EXPECT_EQ(read->style.padding, 12.5);
    EXPECT_EQ(unordered(*read->toJson()), unordered(j));
}

TEST(ChartSpec, Equality)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(ChartSpec&)> left, right;
        bool equal;
    };
    const auto none = [](ChartSpec&) {};
    const Case cases[] = {
        {"identical", none, none, true},
        {"useGradient", none, [](ChartSpec& s) { s.style.useGradient = true; }, false},
        {"fontName absent against empty", none, [](ChartSpec& s) { s.style.fontName = QString(); }, false},
        {"fontName empty against empty", [](ChartSpec& s) { s.style.fontName = QString(); },
         [](ChartSpec& s) { s.style.fontName = QString(); }, true},
        {"fontName differs", [](ChartSpec& s) { s.style.fontName = "A"; }, [](ChartSpec& s) { s.style.fontName = "B"; }, false},
        {"padding absent against 0", none, [](ChartSpec& s) { s.style.padding.reset(); }, false},
        {"both paddings absent", [](ChartSpec& s) { s.style.padding.reset(); }, [](ChartSpec& s) { s.style.padding.reset(); }, true},
        {"NaN padding", [&](ChartSpec& s) { s.style.padding = nan; }, [&](ChartSpec& s) { s.style.padding = nan; }, false},
        {"NaN value", [&](ChartSpec& s) { s.series[0].values[1] = nan; }, [&](ChartSpec& s) { s.series[0].values[1] = nan; }, false},
        {"NaN cornerRadius", [&](ChartSpec& s) { s.style.cornerRadius = nan; }, [&](ChartSpec& s) { s.style.cornerRadius = nan; }, false},
        {"one value more", none, [](ChartSpec& s) { s.series[0].values.push_back(0); }, false},
        {"one category more", none, [](ChartSpec& s) { s.categories.push_back("D"); }, false},
        {"series colour", none, [](ChartSpec& s) { s.series[0].colorHex = "#378ADE"; }, false},
        {"composed against decomposed title", [](ChartSpec& s) { s.title = QString::fromUtf8("Caf\u00E9"); },
         [](ChartSpec& s) { s.title = QString::fromUtf8("Cafe\u0301"); }, true},
        {"composed against decomposed category", [](ChartSpec& s) { s.categories[0] = QString::fromUtf8("\u00C5"); },
         [](ChartSpec& s) { s.categories[0] = QString::fromUtf8("A\u030A"); }, true},
        {"chart kind", none, [](ChartSpec& s) { s.chartType = ChartKind::line; }, false},
        {"number format", none, [](ChartSpec& s) { s.numberFormat = ChartNumberFormat::plain; }, false},
        {"palette", none, [](ChartSpec& s) { s.style.paletteID = "pastel"; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChartSpec a = ChartSpec::defaultSpec();
        ChartSpec b = ChartSpec::defaultSpec();
        c.left(a);
        c.right(b);
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(b == a, c.equal);
    }
}

TEST(ChartSpec, NonFiniteNumbersFailEncoding)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::function<void(ChartSpec&)> edits[] = {
        [](ChartSpec& s) { s.series[0].values[0] = std::nan(""); },
        [&](ChartSpec& s) { s.series[0].values[2] = -inf; },
        [&](ChartSpec& s) { s.style.padding = inf; },
        [](ChartSpec& s) { s.style.cornerRadius = std::nan(""); },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(i);
        ChartSpec s = ChartSpec::defaultSpec();
        edits[i](s);
        EXPECT_FALSE(s.toJson());
    }
}

} // namespace
