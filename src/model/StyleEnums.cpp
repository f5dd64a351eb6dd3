/*
 * Supplies the texts and symbol names shown for the style enumerations, and the lenient reader for
 * font weights. Each displayName overload holds a table with one row per enumerator and hands it
 * to a shared lookup, which passes the row's key and English text to modelText. These texts are
 * separate from the stored strings in EnumNames, so rewording one leaves saved records readable.
 */
#include "model/StyleEnums.h"

#include "model/ModelText.h"

namespace davu {

namespace {
struct Entry {
    const char* key;
    const char* english;
};
// The enumerator's numeric value is the row index and is not range-checked. Every table must
// therefore follow the declaration order of its enumeration and gain a row whenever an enumerator
// is added. N is deduced, so tables of different lengths share this one template.
template <size_t N, typename E>
QString pick(const Entry (&table)[N], E v)
{
    const auto& e = table[size_t(v)];
    return modelText(e.key, e.english);
}
} // namespace

QString displayName(BorderStyle v)
{
    static constexpr Entry t[] = {{"Border Solid", "Solid"}, {"Border Dashed", "Dashed"}, {"Border Dotted", "Dotted"},
                                  {"Border DashDot", "Dash Dot"}, {"Border DashDotDot", "Dash Dot Dot"}};
    return pick(t, v);
}

QString displayName(TextMarkupType v)
{
    static constexpr Entry t[] = {{"Markup Highlight", "Highlight"}, {"Markup Underline", "Underline"},
                                  {"Markup Strikethrough", "Strikethrough"}, {"Markup Squiggly", "Squiggly"}};
    return pick(t, v);
}

QString displayName(ArrowEndStyle v)
{
    // The key's prefix keeps equal words apart: "Arrow None" reads "No Arrow", while "Hatch None"
    // reads "None".
    static constexpr Entry t[] = {{"Arrow None", "No Arrow"}, {"Arrow Single", "Single"}, {"Arrow Double", "Double"}};
    return pick(t, v);
}

QString displayName(ShapeType v)
{
    static constexpr Entry t[] = {{"Shape Rectangle", "Rectangle"}, {"Shape Circle", "Circle"},
                                  {"Shape Line", "Line"},           {"Shape Arrow", "Arrow"},
                                  {"Shape Cloud", "Cloud"},         {"Shape Callout", "Callout"}};
    return pick(t, v);
}

QString displayName(HatchPattern v)
{
    static constexpr Entry t[] = {{"Hatch None", "None"},         {"Hatch Horizontal", "Horizontal"},
                                  {"Hatch Vertical", "Vertical"}, {"Hatch Diagonal", "Diagonal"},
                                  {"Hatch Crosshatch", "Crosshatch"}, {"Hatch Dots", "Dots"}};
    return pick(t, v);
}

QString displayName(NoteIconType v)
{
    // Labels may differ from the enumerators: help is shown as "Question" and bell as "Reminder".
    // Match rows by position, not by wording.
    static constexpr Entry t[] = {
        {"NoteIcon Comment", "Comment"},     {"NoteIcon Key", "Key"},         {"NoteIcon Note", "Note"},
        {"NoteIcon Question", "Question"},   {"NoteIcon Book", "Book"},       {"NoteIcon Warning", "Warning"},
        {"NoteIcon Idea", "Idea"},           {"NoteIcon Important", "Important"}, {"NoteIcon Star", "Star"},
        {"NoteIcon Flag", "Flag"},           {"NoteIcon Heart", "Heart"},     {"NoteIcon Bookmark", "Bookmark"},
        {"NoteIcon Pin", "Pin"},             {"NoteIcon Bell", "Reminder"},   {"NoteIcon Info", "Info"},
        {"NoteIcon Done", "Done"}};
    return pick(t, v);
}

QString symbolName(NoteIconType v)
{
    // Indexed directly by the enumerator, so this list must keep the same order as NoteIconType
    // too.
    static constexpr const char* t[] = {"text.bubble.fill", "key.fill", "note.text", "questionmark.circle.fill",
                                        "book.fill", "exclamationmark.triangle.fill", "lightbulb.fill",
                                        "exclamationmark.circle.fill", "star.fill", "flag.fill", "heart.fill",
                                        "bookmark.fill", "pin.fill", "bell.fill", "info.circle.fill",
                                        "checkmark.circle.fill"};
    return QString::fromLatin1(t[size_t(v)]);
}

namespace stored {
// Unlike toEnum, an unknown string does not fail the record but reads as regular. The comparison
// is case-sensitive, so "Bold" is regular as well; only a value that is not a string throws.
FontWeight toFontWeight(const Json& v)
{
    if (!v.is_string())
        throw StoredFormError("font weight is not a string");
    const auto& s = v.get_ref<const std::string&>();
    return (s == "medium" || s == "semibold" || s == "bold") ? FontWeight::bold : FontWeight::regular;
}
} // namespace stored

} // namespace davu
