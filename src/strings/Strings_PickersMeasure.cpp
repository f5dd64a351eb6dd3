// Catalog entries: stamp and sticker pickers, measuring.
// Each row: member, key, English default. See StringSection.h.

#include "strings/StringSection.h"

// Holds catalog text as X-macro rows: X is a parameter, so a row does nothing until a macro is
// passed in and applied to its member, key and default. DAVU_STRINGS_SECTION gathers the groups,
// and the last line hands them on. The final row also ends in a backslash, so the blank line after
// it closes the list; without blank lines the next directive would be pulled in. A // comment
// between rows would swallow the rows below it, because lines are joined before comments are
// removed.
#define DAVU_STRINGS_STAMP_PICKER(X) \
    X(stampPickerTitle, "StampPicker Title", "Stamps") \


// The key repeats the member name with a capital first letter and a space after the prefix, so
// stickerPickerTitle pairs with "StickerPicker Title". Both are typed by hand in the row, so
// renaming one leaves the other as it was.
#define DAVU_STRINGS_STICKER_PICKER(X) \
    X(stickerPickerTitle, "StickerPicker Title", "Stickers") \


// Rows ending in Format carry placeholders and need arguments. pickerStickerHintFormat takes two
// integers, packs first and stickers second; with 3 and 40 it reads "3 packs, 40 stickers". Both
// are %d, so swapped arguments give a wrong text without any type mismatch. The comma there is
// inside a string literal and does not split the macro argument.
#define DAVU_STRINGS_PICKER(X) \
    X(pickerNoResults, "Picker NoResults", "No results found") \
    X(pickerSearchStamps, "Picker SearchStamps", "Search stamps…") \
    X(pickerSearchStickers, "Picker SearchStickers", "Search stickers…") \
    X(pickerStampCountFormat, "Picker StampCountFormat", "%d stamps") \
    X(pickerStampHint, "Picker StampHint", "Click to place on the current page · drag to move") \
    X(pickerStickerHintFormat, "Picker StickerHintFormat", "Click to place · %d packs, %d stickers") \


// Two pairs of names are easy to confuse. measureCalibrateHint is the long instruction that also
// asks for the real length, while measureHintCalibrate is the short drag prompt. measureOnPaper is
// a plain label, while measureOnPaperFormat puts a ready-made text before "on paper", so "5 cm"
// gives "5 cm on paper". measureInvalidScale words the limit as greater than 0, so zero itself
// counts as invalid.
#define DAVU_STRINGS_MEASURE(X) \
    X(measureScaleTitle, "Measure ScaleTitle", "Scale") \
    X(measureAnnotationScale, "Measure AnnotationScale", "Measurement scale") \
    X(measureDrawingScale, "Measure DrawingScale", "Drawing scale") \
    X(measureOnPaper, "Measure OnPaper", "On paper") \
    X(measureInReality, "Measure InReality", "In reality") \
    X(measurePresets, "Measure Presets", "Common scales") \
    X(measurePrecision, "Measure Precision", "Precision") \
    X(measureCalibrate, "Measure Calibrate", "Calibrate with a known length") \
    X(measureCalibrateHint, "Measure CalibrateHint", "Drag a line over a dimension you know on the drawing, then enter its real length.") \
    X(measureCalibrateTitle, "Measure CalibrateTitle", "Calibrate") \
    X(measureCalibrateLength, "Measure CalibrateLength", "Real length of the line you drew") \
    X(measureInvalidScale, "Measure InvalidScale", "Enter numbers greater than 0.") \
    X(measureHintDistance, "Measure HintDistance", "Drag to measure a distance") \
    X(measureHintPoly, "Measure HintPoly", "Click to add points · click the first point or double-click to finish (Esc to cancel)") \
    X(measureHintAngle, "Measure HintAngle", "Click a point on one side, then the corner, then a point on the other side") \
    X(measureHintCalibrate, "Measure HintCalibrate", "Drag along a length you know") \
    X(measureUndoPoint, "Measure UndoPoint", "Remove last point") \
    X(measureSelfIntersect, "Measure SelfIntersect", "The outline crosses itself — the area may be wrong.") \
    X(measureDocScaleSubtitle, "Measure DocScaleSubtitle", "Document scale · used for new measurements") \
    X(measureCalibrateDragged, "Measure CalibrateDragged", "Line you drew") \
    X(measureOnPaperFormat, "Measure OnPaperFormat", "%@ on paper") \
    X(measureDerivedScale, "Measure DerivedScale", "Derived scale") \
    X(measureApplyToCountFormat, "Measure ApplyToCountFormat", "Apply to %d existing measurements") \
    X(measureApplySubtitle, "Measure ApplySubtitle", "Recalculate measurements already on the document") \
    X(measureApply, "Measure Apply", "Apply") \
    X(measureStartCalibration, "Measure StartCalibration", "Start Calibration") \


// Passes the same X to each group, so one expansion walks the rows in the order listed here. A
// group that is defined above but not named here never reaches the section.
#define DAVU_STRINGS_SECTION(X) \
    DAVU_STRINGS_STAMP_PICKER(X) \
    DAVU_STRINGS_STICKER_PICKER(X) \
    DAVU_STRINGS_PICKER(X) \
    DAVU_STRINGS_MEASURE(X) \


// Reached only through keys that the pickers compose from registry names,
// so they have no member; listed for the translation tables.
#define DAVU_STRINGS_COMPOSED(Y) \
    Y("StampStyle Label", "Label") \
    Y("StampStyle Classic", "Classic") \
    Y("StampStyle Modern", "Modern") \
    Y("StampStyle Seal", "Seal") \
    Y("StickerGroup Reactions", "Reactions") \
    Y("StickerGroup Feedback", "Feedback") \
    Y("StickerGroup Numbers", "Numbers") \
    Y("StickerGroup Grades", "Grades") \
    Y("StickerGroup Arrows", "Arrows") \
    Y("StickerGroup Callouts", "Callouts") \
    Y("StickerGroup Stars", "Stars") \
    Y("StickerGroup Hearts", "Hearts") \
    Y("StickerGroup Labels", "Labels") \
    Y("StickerGroup Markers", "Markers") \
    Y("StickerGroup Tasks", "Tasks") \
    Y("StickerGroup Hands", "Hands") \
    Y("StickerGroup Awards", "Awards") \
    Y("StickerGroup Celebrate", "Celebrate") \
    Y("StickerGroup Office", "Office") \
    Y("StickerGroup School", "School") \
    Y("StickerGroup Tech", "Tech") \
    Y("StickerGroup Weather", "Weather") \
    Y("StickerGroup Nature", "Nature") \
    Y("StickerGroup Food", "Food") \


// Both list macros are passed by bare name; a function-like macro without parentheses is not
// expanded until the receiving macro applies it. The two lists are not interchangeable: X rows
// have three parts, Y rows only key and default. Since a Y row has no member, the compiler cannot
// notice a misspelled key. "StickerGroup Reactions" has to match the composed key exactly,
// including the space and the capitals.
DAVU_STRINGS_DEFINE_SECTION_WITH_COMPOSED(sectionPickersMeasure, DAVU_STRINGS_SECTION, DAVU_STRINGS_COMPOSED)
