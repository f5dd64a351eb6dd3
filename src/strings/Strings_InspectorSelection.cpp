// Catalog entries: inspector, annotation list, selection and context menus.
// Each row: member, key, English default. See StringSection.h.

#include "strings/StringSection.h"

// Rows for the properties panel, again a list macro that applies X to each line.
// inspectorTitleForFormat is the variant of inspectorTitle that takes an argument: %@ is replaced
// by an object's text, so "Ink" gives "Properties: Ink". The other rows hold no placeholder and
// can be shown as they are.
#define DAVU_STRINGS_INSPECTOR(X) \
    X(inspectorTitle, "Inspector Title", "Properties") \
    X(inspectorTitleForFormat, "Inspector TitleForFormat", "Properties: %@") \
    X(inspectorEmpty, "Inspector Empty", "Select a tool or annotation to edit its properties.") \
    X(inspectorTextColor, "Inspector TextColor", "Text Color") \
    X(inspectorStrokeColor, "Inspector StrokeColor", "Stroke / Border Color") \
    X(inspectorFillColor, "Inspector FillColor", "Fill Color") \
    X(inspectorBorderStyle, "Inspector BorderStyle", "Border Style") \
    X(inspectorFillPattern, "Inspector FillPattern", "Fill Pattern") \
    X(inspectorArrowEnds, "Inspector ArrowEnds", "Arrow Ends") \
    X(inspectorThickness, "Inspector Thickness", "Thickness") \
    X(inspectorNoteIcon, "Inspector NoteIcon", "Note Icon") \
    X(inspectorFont, "Inspector Font", "Font") \
    X(inspectorFontSize, "Inspector FontSize", "Font Size") \
    X(inspectorTextStyle, "Inspector TextStyle", "Text Style") \
    X(inspectorOpacity, "Inspector Opacity", "Opacity") \
    X(inspectorCustomColorTip, "Inspector CustomColorTip", "Custom color…") \
    X(inspectorNoColorTip, "Inspector NoColorTip", "No color") \
    X(inspectorBold, "Inspector Bold", "Bold") \
    X(inspectorItalic, "Inspector Italic", "Italic") \
    X(inspectorTextAlignment, "Inspector TextAlignment", "Alignment") \
    X(inspectorEmptyTitle, "Inspector EmptyTitle", "Nothing selected") \


// Closed and open paths have separate rows because their English names differ: "Polygon" for the
// closed one and "Polyline" for the open one.
#define DAVU_STRINGS_ANNO(X) \
    X(annoInk, "Anno Ink", "Ink") \
    X(annoPolyClosed, "Anno PolyClosed", "Polygon") \
    X(annoPolyOpen, "Anno PolyOpen", "Polyline") \
    X(annoText, "Anno Text", "Text") \
    X(annoAnnotation, "Anno Annotation", "Annotation") \


// Single words naming an edge or centre line, horizontal ones first and vertical ones after.
// "Center" belongs to the left-right axis and "Middle" to the top-bottom axis, so the two are not
// interchangeable. The full commands, such as "Align Left", have their own rows in the selection
// list.
#define DAVU_STRINGS_ALIGN(X) \
    X(alignLeft, "Align Left", "Left") \
    X(alignCenter, "Align Center", "Center") \
    X(alignRight, "Align Right", "Right") \
    X(alignTop, "Align Top", "Top") \
    X(alignMiddle, "Align Middle", "Middle") \
    X(alignBottom, "Align Bottom", "Bottom") \


// The name alone does not tell which rows are formats: annListTitle and annListToPage take an
// integer just as the two Fmt rows do, so 3 gives "Annotations (3)" and 7 gives "→ page 7". In
// annListAudioFmt the conversion is %d and the s after it is plain text, so 12 gives "Voice 12s";
// reading it as a string conversion would pass the wrong argument type. The Group rows take no
// argument.
#define DAVU_STRINGS_ANN_LIST(X) \
    X(annListTitle, "AnnList Title", "Annotations (%d)") \
    X(annListEmpty, "AnnList Empty", "No annotations yet.") \
    X(annListPageFmt, "AnnList PageFmt", "p. %d") \
    X(annListAudioFmt, "AnnList AudioFmt", "Voice %ds") \
    X(annListToPage, "AnnList ToPage", "→ page %d") \
    X(annListGroupInk, "AnnList GroupInk", "Ink Strokes") \
    X(annListGroupShape, "AnnList GroupShape", "Shapes") \
    X(annListGroupText, "AnnList GroupText", "Text") \
    X(annListGroupNote, "AnnList GroupNote", "Notes") \
    X(annListGroupMarkup, "AnnList GroupMarkup", "Text Markup") \
    X(annListGroupImage, "AnnList GroupImage", "Images / Stamps / Stickers") \
    X(annListGroupMedia, "AnnList GroupMedia", "Media") \
    X(annListGroupLink, "AnnList GroupLink", "Links") \
    X(annListGroupRedact, "AnnList GroupRedact", "Redactions") \
    X(annListGroupMeasure, "AnnList GroupMeasure", "Measure") \
    X(annListGroupChart, "AnnList GroupChart", "Chart") \


// Numbered placeholders tie each argument to a position, so a translation may reorder them without
// a change in the calling code. selectionSizeFormat takes two integers, 120 and 80 giving "120 ×
// 80 pt". selectionImageFileName takes an object first and an integer second, so "Report" and 3
// give "Report-annotation-3", with no file extension; the type after each number must stay with
// that number. The distances and angle in selectionKeysHint are fixed text, not filled in, so a
// change to those key or drag steps needs an edit here too. Its two \n escapes split the hint into
// three lines.
#define DAVU_STRINGS_SELECTION(X) \
    X(selectionSizeFormat, "Selection SizeFormat", "%1$d × %2$d pt") \
    X(selectionAngleFormat, "Selection AngleFormat", "%d°") \
    X(selectionLayout, "Selection Layout", "Layout") \
    X(selectionRotation, "Selection Rotation", "Rotation") \
    X(selectionRotateLeft, "Selection RotateLeft", "Left 90°") \
    X(selectionRotateRight, "Selection RotateRight", "Right 90°") \
    X(selectionPosition, "Selection Position", "Position") \
    X(selectionSize, "Selection Size", "Size") \
    X(selectionWidth, "Selection Width", "Width") \
    X(selectionHeight, "Selection Height", "Height") \
    X(selectionLock, "Selection Lock", "Lock") \
    X(selectionLockedHint, "Selection LockedHint", "Locked — unlock it to edit.") \
    X(selectionKeysTitle, "Selection KeysTitle", "Keyboard") \
    X(selectionKeysHint, "Selection KeysHint", "Arrow keys: move 1 pt · Shift + arrow: 10 pt\nShift + drag corner: keep proportions · Alt + drag: from center\nShift + rotate: snap 15° · Esc: deselect") \
    X(selectionCopyStyle, "Selection CopyStyle", "Copy Style") \
    X(selectionPasteStyle, "Selection PasteStyle", "Paste Style") \
    X(selectionBringToFront, "Selection BringToFront", "Bring to Front") \
    X(selectionSendToBack, "Selection SendToBack", "Send to Back") \
    X(selectionUnlock, "Selection Unlock", "Unlock") \
    X(selectionSaveImage, "Selection SaveImage", "Save as Image") \
    X(selectionReplaceImage, "Selection ReplaceImage", "Replace Image") \
    X(selectionReplaceImageFailed, "Selection ReplaceImageFailed", "Couldn't replace the image") \
    X(selectionReverse, "Selection Reverse", "Reverse") \
    X(selectionDeletePoint, "Selection DeletePoint", "Delete Point") \
    X(selectionCopyText, "Selection CopyText", "Copy Text") \
    X(selectionTextCopied, "Selection TextCopied", "Text copied") \
    X(selectionNoText, "Selection NoText", "No text under this markup") \
    X(selectionStyleCopied, "Selection StyleCopied", "Style copied") \
    X(selectionPasteStyleBanner, "Selection PasteStyleBanner", "Click an annotation to paste the style") \
    X(selectionStyleApplied, "Selection StyleApplied", "Style applied") \
    X(selectionImageFileName, "Selection ImageFileName", "%1$@-annotation-%2$d") \
    X(selectionImageSavedMac, "Selection ImageSavedMac", "Image saved: %@") \
    X(selectionImageSaveFailed, "Selection ImageSaveFailed", "Couldn't save the image") \
    X(selectionAlign, "Selection Align", "Align") \
    X(selectionAlignLeft, "Selection AlignLeft", "Align Left") \
    X(selectionAlignCenterH, "Selection AlignCenterH", "Align Centers Horizontally") \
    X(selectionAlignRight, "Selection AlignRight", "Align Right") \
    X(selectionAlignTop, "Selection AlignTop", "Align Top") \
    X(selectionAlignCenterV, "Selection AlignCenterV", "Align Centers Vertically") \
    X(selectionAlignBottom, "Selection AlignBottom", "Align Bottom") \
    X(selectionDistributeH, "Selection DistributeH", "Distribute Horizontally") \
    X(selectionDistributeV, "Selection DistributeV", "Distribute Vertically") \


// The delete label has a singular and a plural row, both taking the count: 1 gives "Delete 1 Item"
// and 4 gives "Delete 4 Items". The singular stands at the end of the list, apart from its plural,
// so change the two together. ctxCopyText repeats the wording of selectionCopyText under its own
// key, which lets the menu text change alone.
#define DAVU_STRINGS_CTX(X) \
    X(ctxEditText, "Ctx EditText", "Edit Text…") \
    X(ctxEditNote, "Ctx EditNote", "Edit Note…") \
    X(ctxOpenLink, "Ctx OpenLink", "Open Link") \
    X(ctxEditLink, "Ctx EditLink", "Edit Link…") \
    X(ctxEditChart, "Ctx EditChart", "Edit Chart…") \
    X(ctxPlayRecording, "Ctx PlayRecording", "Play Recording") \
    X(ctxOpenAttachment, "Ctx OpenAttachment", "Open Attachment") \
    X(ctxAddTextHere, "Ctx AddTextHere", "Add Text Here") \
    X(ctxAddNoteHere, "Ctx AddNoteHere", "Add Note Here") \
    X(ctxCopyText, "Ctx CopyText", "Copy Text") \
    X(ctxDeleteCountFormat, "Ctx DeleteCountFormat", "Delete %d Items") \
    X(ctxPasteHere, "Ctx PasteHere", "Paste Here") \
    X(ctxAddImageHere, "Ctx AddImageHere", "Add Image Here…") \
    X(ctxDeleteCountOne, "Ctx DeleteCountOne", "Delete %d Item") \


// The same macro name is defined with other contents in the sibling string files. That works
// because each .cpp is compiled on its own; including two of them in one unit would redefine the
// macro with a different body. The group lists are expanded in the order given, from inspector
// rows to context menu rows.
#define DAVU_STRINGS_SECTION(X) \
    DAVU_STRINGS_INSPECTOR(X) \
    DAVU_STRINGS_ANNO(X) \
    DAVU_STRINGS_ALIGN(X) \
    DAVU_STRINGS_ANN_LIST(X) \
    DAVU_STRINGS_SELECTION(X) \
    DAVU_STRINGS_CTX(X) \


// Only the first argument sets this section apart from the others, since the list macro has the
// same name in each file. It has to be a distinct identifier for the sections to be told apart.
DAVU_STRINGS_DEFINE_SECTION(sectionInspectorSelection, DAVU_STRINGS_SECTION)
