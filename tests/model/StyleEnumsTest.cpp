/*
 * Checks that the style enumerations keep their stored strings, their declared order and their
 * titles. Expected values are written out as tables of rows, and one template holds a table
 * against the case list, the raw-string conversions, the JSON conversions and the title lookup. An
 * enumeration with titles therefore needs only a table and one call. Link types and font weights
 * are checked directly instead, without a title column, and font weights read from JSON follow a
 * rule of their own.
 */
#include "model/StyleEnums.h"
#include "strings/Strings.h"

#include <gtest/gtest.h>

#include <set>

using namespace davu;

namespace {

using Text = const QString& (*)();

// One row per case, in declared order: stored string, catalog entry and English title.
template <typename E>
struct Row {
    E value;
    const char* stored;
    // Holds the catalog function and not its result, so the string is fetched when a check calls
    // it and not while the table is being built.
    Text catalog;
    const char* english;
};

// The list of all cases, the stored strings both ways, exact-case reading and the
// user-visible title of every case.
template <typename E, size_t N>
void checkEnumeration(const Row<E> (&rows)[N])
{
    // This has to be an ASSERT, because the loop indexes the case list by row number and would
    // read past its end if there were fewer cases than rows. It also catches a case that was added
    // to the enumeration but not to the table. A failure leaves only this helper, so the calling
    // test goes on to its next table.
    ASSERT_EQ(allCases<E>().size(), N);
    for (size_t i = 0; i < N; ++i) {
        const Row<E>& r = rows[i];
        // The expectations below are shared by several enumerations, so a failure message needs
        // the stored string to tell which row it came from.
        SCOPED_TRACE(r.stored);
        // Compared position by position, so swapping two cases fails even when the set of cases is
        // unchanged.
        EXPECT_EQ(allCases<E>()[i], r.value);
        EXPECT_EQ(rawValue(r.value), r.stored);
        EXPECT_EQ(fromRawValue<E>(QString(r.stored)), r.value);
        EXPECT_EQ(stored::enumValue(r.value), r.stored);
        EXPECT_EQ(stored::toEnum<E>(Json(r.stored)), r.value);
        // Raises only the first letter, so "dashDot" becomes "DashDot", which must read as nothing
        // although "dashDot" was accepted above. This relies on stored strings that begin with a
        // lower-case letter; any other start would come out unchanged and be read as valid.
        const QString title = QString(r.stored).left(1).toUpper() + QString(r.stored).mid(1);
        EXPECT_EQ(fromRawValue<E>(title), std::nullopt);
        // The title is checked twice: against the catalog entry, which shows that the case is tied
        // to the right one, and then against the literal, which shows what that entry says. The
        // second check needs the catalog to answer in English.
        EXPECT_EQ(displayName(r.value), r.catalog());
        EXPECT_EQ(displayName(r.value), r.english);
    }
}

TEST(StyleEnums, NoteIconsStoredStringsTitlesAndSymbols)
{
    // Adds the symbol name beside the shared row, which has no column for it, so that everything
    // about one icon stays together.
    struct Icon {
        Row<NoteIconType> row;
        const char* symbol;
    };
    // "help" is titled "Question" and "bell" "Reminder": the stored strings stay as they are.
    const Icon icons[] = {
        {{NoteIconType::comment, "comment", &Strings::noteIconComment, "Comment"}, "text.bubble.fill"},
        {{NoteIconType::key, "key", &Strings::noteIconKey, "Key"}, "key.fill"},
        {{NoteIconType::note, "note", &Strings::noteIconNote, "Note"}, "note.text"},
        {{NoteIconType::help, "help", &Strings::noteIconQuestion, "Question"}, "questionmark.circle.fill"},
        {{NoteIconType::book, "book", &Strings::noteIconBook, "Book"}, "book.fill"},
        {{NoteIconType::warning, "warning", &Strings::noteIconWarning, "Warning"}, "exclamationmark.triangle.fill"},
        {{NoteIconType::idea, "idea", &Strings::noteIconIdea, "Idea"}, "lightbulb.fill"},
        {{NoteIconType::important, "important", &Strings::noteIconImportant, "Important"},
         "exclamationmark.circle.fill"},
        {{NoteIconType::star, "star", &Strings::noteIconStar, "Star"}, "star.fill"},
        {{NoteIconType::flag, "flag", &Strings::noteIconFlag, "Flag"}, "flag.fill"},
        {{NoteIconType::heart, "heart", &Strings::noteIconHeart, "Heart"}, "heart.fill"},
        {{NoteIconType::bookmark, "bookmark", &Strings::noteIconBookmark, "Bookmark"}, "bookmark.fill"},
        {{NoteIconType::pin, "pin", &Strings::noteIconPin, "Pin"}, "pin.fill"},
        {{NoteIconType::bell, "bell", &Strings::noteIconBell, "Reminder"}, "bell.fill"},
        {{NoteIconType::info, "info", &Strings::noteIconInfo, "Info"}, "info.circle.fill"},
        {{NoteIconType::done, "done", &Strings::noteIconDone, "Done"}, "checkmark.circle.fill"},
    };
    // The helper takes its row count from the array type, so the inner rows are copied into an
    // array exactly as long as the table. The elements hold no meaningful values until the loop
    // has filled them, which is why the shared check comes after it.
    Row<NoteIconType> rows[std::size(icons)];
    for (size_t i = 0; i < std::size(icons); ++i) {
        rows[i] = icons[i].row;
        SCOPED_TRACE(icons[i].row.stored);
        EXPECT_EQ(symbolName(icons[i].row.value), icons[i].symbol);
    }
    checkEnumeration(rows);
    // Words a user sees for the help and bell icons. Neither the title nor its lower-case form may
    // be taken for a stored string.
    for (const char* shownNotStored : {"question", "Question", "reminder"})
        EXPECT_EQ(fromRawValue<NoteIconType>(QString(shownNotStored)), std::nullopt);
}

TEST(StyleEnums, StrokeMarkupShapeAndFillChoices)
{
    const Row<BorderStyle> borders[] = {
        {BorderStyle::solid, "solid", &Strings::borderSolid, "Solid"},
        {BorderStyle::dashed, "dashed", &Strings::borderDashed, "Dashed"},
        {BorderStyle::dotted, "dotted", &Strings::borderDotted, "Dotted"},
        {BorderStyle::dashDot, "dashDot", &Strings::borderDashDot, "Dash Dot"},
        {BorderStyle::dashDotDot, "dashDotDot", &Strings::borderDashDotDot, "Dash Dot Dot"},
    };
    const Row<TextMarkupType> markups[] = {
        {TextMarkupType::highlight, "highlight", &Strings::markupHighlight, "Highlight"},
        {TextMarkupType::underline, "underline", &Strings::markupUnderline, "Underline"},
        {TextMarkupType::strikethrough, "strikethrough", &Strings::markupStrikethrough, "Strikethrough"},
        {TextMarkupType::squiggly, "squiggly", &Strings::markupSquiggly, "Squiggly"},
    };
    // A title cannot be worked out from the stored string: "none" is "No Arrow" here but "None"
    // among the hatch patterns, and "singleEnd" is just "Single".
    const Row<ArrowEndStyle> arrows[] = {
        {ArrowEndStyle::none, "none", &Strings::arrowNone, "No Arrow"},
        {ArrowEndStyle::singleEnd, "singleEnd", &Strings::arrowSingle, "Single"},
        {ArrowEndStyle::doubleEnd, "doubleEnd", &Strings::arrowDouble, "Double"},
    };
    const Row<ShapeType> shapes[] = {
        {ShapeType::rectangle, "rectangle", &Strings::shapeRectangle, "Rectangle"},
        {ShapeType::circle, "circle", &Strings::shapeCircle, "Circle"},
        {ShapeType::line, "line", &Strings::shapeLine, "Line"},
        {ShapeType::arrow, "arrow", &Strings::shapeArrow, "Arrow"},
        {ShapeType::cloud, "cloud", &Strings::shapeCloud, "Cloud"},
        {ShapeType::callout, "callout", &Strings::shapeCallout, "Callout"},
    };
    const Row<HatchPattern> hatches[] = {
        {HatchPattern::none, "none", &Strings::hatchNone, "None"},
        {HatchPattern::horizontal, "horizontal", &Strings::hatchHorizontal, "Horizontal"},
        {HatchPattern::vertical, "vertical", &Strings::hatchVertical, "Vertical"},
        {HatchPattern::diagonal, "diagonal", &Strings::hatchDiagonal, "Diagonal"},
        {HatchPattern::crosshatch, "crosshatch", &Strings::hatchCrosshatch, "Crosshatch"},
        {HatchPattern::dots, "dots", &Strings::hatchDots, "Dots"},
    };
    checkEnumeration(borders);
    checkEnumeration(markups);
    checkEnumeration(arrows);
    checkEnumeration(shapes);
    checkEnumeration(hatches);
}

TEST(StyleEnums, LinkTargetsAndFontWeights)
{
    const std::pair<LinkType, const char*> links[] = {{LinkType::url, "url"}, {LinkType::page, "page"}};
    for (const auto& [value, text] : links) {
        EXPECT_EQ(rawValue(value), text);
        EXPECT_EQ(stored::toEnum<LinkType>(Json(text)), value);
    }
    // Matching is exact, so "URL" is refused although "url" is read, and the number 0 is not taken
    // as the position of a case. Reading from JSON reports this by throwing, where fromRawValue
    // returns nullopt.
    EXPECT_THROW(stored::toEnum<LinkType>(Json("URL")), StoredFormError);
    EXPECT_THROW(stored::toEnum<LinkType>(Json(0)), StoredFormError);

    // With just two weights, the names in between that are read below have to land on one of them.
    EXPECT_EQ(allCases<FontWeight>(), (std::vector{FontWeight::regular, FontWeight::bold}));
    EXPECT_EQ(rawValue(FontWeight::bold), "bold");
    // Reading JSON is lenient, reading text outside JSON is not.
    const std::pair<const char*, FontWeight> read[] = {
        {"regular", FontWeight::regular}, {"medium", FontWeight::bold},   {"semibold", FontWeight::bold},
        {"bold", FontWeight::bold},       {"Bold", FontWeight::regular}, {"light", FontWeight::regular},
        {"", FontWeight::regular},
    };
    // "medium" and "semibold" become bold, while "light", the empty string and the wrongly cased
    // "Bold" fall back to regular without an error.
    for (const auto& [text, weight] : read) {
        SCOPED_TRACE(text);
        EXPECT_EQ(stored::toFontWeight(Json(text)), weight);
    }
    // The same word gives bold through toFontWeight, so this shows that the leniency belongs to
    // that function and not to the general conversion.
    EXPECT_EQ(fromRawValue<FontWeight>(QString("semibold")), std::nullopt);
    // Leniency covers strings only: a numeric weight throws instead of falling back to regular.
    EXPECT_THROW(stored::toFontWeight(Json(700)), StoredFormError);
}

} // namespace
