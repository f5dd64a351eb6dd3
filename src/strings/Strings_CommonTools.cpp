// Catalog entries: common words, editor tools and annotation styles.
// Each row: member, key, English default. See StringSection.h.

#include "strings/StringSection.h"

// Supplies the texts for common words, tools and annotation styles as rows grouped by family, and
// ends by turning them into a table, its slots and the Strings members that read them. The member
// is what code calls, the key is what a translation is found by, and the last column is shown when
// there is no usable translation. A new English wording therefore leaves existing translations as
// they are.
#define DAVU_STRINGS_COMMON(X) \
    X(commonCancel, "Common Cancel", "Cancel") \
    X(commonDone, "Common Done", "Done") \
    X(commonOK, "Common OK", "OK") \
    X(commonSave, "Common Save", "Save") \
    X(commonDelete, "Common Delete", "Delete") \
    X(commonOpen, "Common Open", "Open") \
    X(commonEdit, "Common Edit", "Edit") \
    X(commonClear, "Common Clear", "Clear") \
    X(commonRename, "Common Rename", "Rename") \
    X(commonClose, "Common Close", "Close") \
    X(commonContinue, "Common Continue", "Continue") \
    X(commonSaved, "Common Saved", "Saved") \


// Go by the key, not the English word, when looking for a row: toolHighlighter reads "Marker",
// while toolMarker reads "Brush". Swapping the two to match their names would change what the user
// sees.
#define DAVU_STRINGS_TOOL(X) \
    X(toolSelect, "Tool Select", "Select") \
    X(toolMultiSelect, "Tool MultiSelect", "Multi-select") \
    X(toolPen, "Tool Pen", "Pen") \
    X(toolHighlighter, "Tool Highlighter", "Marker") \
    X(toolMarker, "Tool Marker", "Brush") \
    X(toolEraser, "Tool Eraser", "Eraser") \
    X(toolNote, "Tool Note", "Note") \
    X(toolPolygon, "Tool Polygon", "Polygon") \
    X(toolPolyline, "Tool Polyline", "Polyline") \
    X(toolText, "Tool Text", "Text") \
    X(toolImage, "Tool Image", "Image") \
    X(toolStamp, "Tool Stamp", "Stamp") \
    X(toolSticker, "Tool Sticker", "Sticker") \
    X(toolSignature, "Tool Signature", "Signature") \
    X(toolLink, "Tool Link", "Link") \
    X(toolVoice, "Tool Voice", "Voice") \
    X(toolAttach, "Tool Attach", "Attach") \
    X(toolEditText, "Tool EditText", "Edit Text") \
    X(toolEditImage, "Tool EditImage", "Edit Image") \
    X(toolEraseText, "Tool EraseText", "Erase Text") \
    X(toolRedact, "Tool Redact", "Redact") \
    X(toolPassword, "Tool Password", "Password") \
    X(toolDate, "Tool Date", "Date") \
    X(toolCheckmark, "Tool Checkmark", "Checkmark") \
    X(toolCross, "Tool Cross", "Cross") \
    X(toolMeasureScale, "Tool MeasureScale", "Scale") \
    X(toolMeasureDistance, "Tool MeasureDistance", "Distance") \
    X(toolMeasurePerimeter, "Tool MeasurePerimeter", "Perimeter") \
    X(toolMeasureArea, "Tool MeasureArea", "Area") \
    X(toolMeasureAngle, "Tool MeasureAngle", "Angle") \
    X(toolChart, "Tool Chart", "Chart") \


// The last two rows read "Polyline" and "Polygon" like the tools above, but under keys of their
// own, so both places need a translation.
#define DAVU_STRINGS_SHAPE(X) \
    X(shapeRectangle, "Shape Rectangle", "Rectangle") \
    X(shapeCircle, "Shape Circle", "Circle") \
    X(shapeLine, "Shape Line", "Line") \
    X(shapeArrow, "Shape Arrow", "Arrow") \
    X(shapeCloud, "Shape Cloud", "Cloud") \
    X(shapeCallout, "Shape Callout", "Callout") \
    X(shapePolyOpen, "Shape PolyOpen", "Polyline") \
    X(shapePolyClosed, "Shape PolyClosed", "Polygon") \


// No placeholders here, so a translation must not add one; lookup() would refuse it and show the
// English word.
#define DAVU_STRINGS_MARKUP(X) \
    X(markupHighlight, "Markup Highlight", "Highlight") \
    X(markupUnderline, "Markup Underline", "Underline") \
    X(markupStrikethrough, "Markup Strikethrough", "Strikethrough") \
    X(markupSquiggly, "Markup Squiggly", "Squiggly") \


// Fill and sign has a long and a short form under separate keys. Qt buttons and menus take a
// single & as the mark of a shortcut key, so "Fill & Sign" needs its & doubled when it is put on
// one.
#define DAVU_STRINGS_CATEGORY(X) \
    X(categoryAnnotate, "Category Annotate", "Annotate") \
    X(categoryDraw, "Category Draw", "Draw") \
    X(categoryInsert, "Category Insert", "Insert") \
    X(categoryFillSign, "Category FillSign", "Fill & Sign") \
    X(categoryEdit, "Category Edit", "Edit") \
    X(categoryMarkup, "Category Markup", "Markup") \
    X(categoryFillSignShort, "Category FillSignShort", "Sign") \
    X(categoryMeasure, "Category Measure", "Measure") \
    X(categoryChart, "Category Chart", "Chart") \


// These name line patterns; the rows hold only words, not the dash lengths.
#define DAVU_STRINGS_BORDER(X) \
    X(borderSolid, "Border Solid", "Solid") \
    X(borderDashed, "Border Dashed", "Dashed") \
    X(borderDotted, "Border Dotted", "Dotted") \
    X(borderDashDot, "Border DashDot", "Dash Dot") \
    X(borderDashDotDot, "Border DashDotDot", "Dash Dot Dot") \


#define DAVU_STRINGS_HATCH(X) \
    X(hatchNone, "Hatch None", "None") \
    X(hatchHorizontal, "Hatch Horizontal", "Horizontal") \
    X(hatchVertical, "Hatch Vertical", "Vertical") \
    X(hatchDiagonal, "Hatch Diagonal", "Diagonal") \
    X(hatchCrosshatch, "Hatch Crosshatch", "Crosshatch") \
    X(hatchDots, "Hatch Dots", "Dots") \


// Here the empty choice reads "No Arrow", where the hatches say plain "None".
#define DAVU_STRINGS_ARROW(X) \
    X(arrowNone, "Arrow None", "No Arrow") \
    X(arrowSingle, "Arrow Single", "Single") \
    X(arrowDouble, "Arrow Double", "Double") \


// noteIconBell reads "Reminder": the member follows the picture, the text its meaning.
#define DAVU_STRINGS_NOTE_ICON(X) \
    X(noteIconComment, "NoteIcon Comment", "Comment") \
    X(noteIconKey, "NoteIcon Key", "Key") \
    X(noteIconNote, "NoteIcon Note", "Note") \
    X(noteIconQuestion, "NoteIcon Question", "Question") \
    X(noteIconBook, "NoteIcon Book", "Book") \
    X(noteIconWarning, "NoteIcon Warning", "Warning") \
    X(noteIconIdea, "NoteIcon Idea", "Idea") \
    X(noteIconImportant, "NoteIcon Important", "Important") \
    X(noteIconStar, "NoteIcon Star", "Star") \
    X(noteIconFlag, "NoteIcon Flag", "Flag") \
    X(noteIconHeart, "NoteIcon Heart", "Heart") \
    X(noteIconBookmark, "NoteIcon Bookmark", "Bookmark") \
    X(noteIconPin, "NoteIcon Pin", "Pin") \
    X(noteIconBell, "NoteIcon Bell", "Reminder") \
    X(noteIconInfo, "NoteIcon Info", "Info") \
    X(noteIconDone, "NoteIcon Done", "Done") \


// Indexes run on from family to family: 12 common words take 0 to 11, so toolSelectIndex is 12.
#define DAVU_STRINGS_SECTION(X) \
    DAVU_STRINGS_COMMON(X) \
    DAVU_STRINGS_TOOL(X) \
    DAVU_STRINGS_SHAPE(X) \
    DAVU_STRINGS_MARKUP(X) \
    DAVU_STRINGS_CATEGORY(X) \
    DAVU_STRINGS_BORDER(X) \
    DAVU_STRINGS_HATCH(X) \
    DAVU_STRINGS_ARROW(X) \
    DAVU_STRINGS_NOTE_ICON(X) \


// Needs the complete list above it and a declaration in Strings for each member. The 94 rows give
// 94 table entries and as many slots.
DAVU_STRINGS_DEFINE_SECTION(sectionCommonTools, DAVU_STRINGS_SECTION)
