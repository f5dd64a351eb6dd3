// Catalog entries: signatures, in-page editing, passwords, links, notes and comments.
// Each row: member, key, English default. See StringSection.h.

#include "strings/StringSection.h"

// Some texts depend on each other or on limits held in code. signatureImageNoBackground quotes the
// label of signatureRemoveBackground word for word, so the two must change together, in
// translations too. signatureImageTooSmall has its limit typed into the sentence: a long side of
// 299 px fits the message and 300 px does not, so a changed threshold needs a changed text.
// signatureLibraryFullFormat instead receives its number through %d. signatureUse and
// signatureSaveOnly label separate actions, and signatureSaveToLibrary is a third wording, so they
// are not spare copies of one string.
#define DAVU_STRINGS_SIGNATURE(X) \
    X(signatureHint, "Signature Hint", "Sign above the line") \
    X(signatureSaved, "Signature Saved", "Saved signatures") \
    X(signatureDelete, "Signature Delete", "Delete signature") \
    X(signatureInk, "Signature Ink", "Ink") \
    X(signatureStroke, "Signature Stroke", "Stroke") \
    X(signatureWeightThin, "Signature WeightThin", "Thin") \
    X(signatureWeightMedium, "Signature WeightMedium", "Medium") \
    X(signatureWeightBold, "Signature WeightBold", "Bold") \
    X(signatureSaveToLibrary, "Signature SaveToLibrary", "Save to library") \
    X(signatureUse, "Signature Use", "Use Signature") \
    X(signatureSaveOnly, "Signature SaveOnly", "Save Signature") \
    X(signatureTabDraw, "Signature TabDraw", "Draw") \
    X(signatureTabType, "Signature TabType", "Type") \
    X(signatureTabImage, "Signature TabImage", "Image") \
    X(signatureInkCharcoal, "Signature InkCharcoal", "Charcoal") \
    X(signatureInkBlue, "Signature InkBlue", "Blue") \
    X(signatureInkRed, "Signature InkRed", "Red") \
    X(signatureInkCustom, "Signature InkCustom", "Other color") \
    X(signatureUndoStroke, "Signature UndoStroke", "Undo stroke") \
    X(signatureRedraw, "Signature Redraw", "Redraw") \
    X(signaturePadLabel, "Signature PadLabel", "Signature pad") \
    X(signatureNamePlaceholder, "Signature NamePlaceholder", "e.g. Jane Smith") \
    X(signatureNameLabel, "Signature NameLabel", "Full name") \
    X(signatureFontStyle, "Signature FontStyle", "Style") \
    X(signatureNameSample, "Signature NameSample", "Jane Smith") \
    X(signatureImageEmptyTitle, "Signature ImageEmptyTitle", "Add a stamp or signature image") \
    X(signatureImageEmptyBody, "Signature ImageEmptyBody", "Take or choose a photo on white paper. The white background is removed automatically and the image is saved for next time.") \
    X(signatureReplaceImage, "Signature ReplaceImage", "Change image") \
    X(signatureRotate90, "Signature Rotate90", "Rotate 90°") \
    X(signatureRemoveBackground, "Signature RemoveBackground", "Remove white background") \
    X(signatureRemoveBackgroundHint, "Signature RemoveBackgroundHint", "Separates the background, keeps ink and stamps") \
    X(signatureStrength, "Signature Strength", "Strength") \
    X(signatureKeepColor, "Signature KeepColor", "Keep original color") \
    X(signatureToInk, "Signature ToInk", "Convert to ink") \
    X(signatureImageTooSmall, "Signature ImageTooSmall", "Image too small (long side under 300 px). Choose a sharper photo or widen the crop.") \
    X(signatureImageNoBackground, "Signature ImageNoBackground", "Can't separate the background: the image has a multicolored background. Turn off “Remove white background” to keep the image as is, or retake it on white paper.") \
    X(signatureSaveToLibraryHint, "Signature SaveToLibraryHint", "Reuse it next time you sign") \
    X(signatureLibraryFullFormat, "Signature LibraryFullFormat", "The library already has %d signatures — delete some to save more") \
    X(signatureDeletedToast, "Signature DeletedToast", "Signature deleted") \
    X(signatureUndo, "Signature Undo", "Undo") \
    X(signatureMoreActions, "Signature MoreActions", "More actions") \
    X(signatureRemoveFromLibrary, "Signature RemoveFromLibrary", "Remove from library") \
    X(signatureKindDrawn, "Signature KindDrawn", "Drawn signature") \
    X(signatureKindTyped, "Signature KindTyped", "Typed signature") \
    X(signatureKindImage, "Signature KindImage", "Signature image") \
    X(signaturePlacedToast, "Signature PlacedToast", "Signature placed · drag to move") \
    X(signatureImageTip, "Signature ImageTip", "Tip: shoot straight on, in good light, without shadows. Red stamps keep their color; scanned signatures can be converted to black or blue ink.") \
    X(signatureSubtitle, "Signature Subtitle", "Draw, type your name or use a stamp image") \
    X(signatureChooseFile, "Signature ChooseFile", "Choose File…") \
    X(signatureImageFormatsMac, "Signature ImageFormatsMac", "or drag an image here, paste with Ctrl+V · PNG, JPG, HEIC or the first page of a PDF") \
    X(signatureImageLoadFailed, "Signature ImageLoadFailed", "Couldn't open this image") \
    X(signatureColor, "Signature Color", "Color") \


// Two key prefixes share this group: TextEdit rows for the editing mode and its text recognition,
// and PageEdit rows for failures in reading or rewriting a page. Similar messages exist on both
// sides, as with textEditFailFontMsg and pageEditFontUnsupported, so check the prefix before
// reusing one. textEditFailMsg tells the user that the file was left unchanged, so it fits only a
// failure that happens before anything is written. textEditOCRNeedMacOS14 should be read by its
// text, which speaks of missing language data and not of a system version.
#define DAVU_STRINGS_TEXT_EDIT(X) \
    X(textEditTitle, "TextEdit Title", "Edit Text") \
    X(textEditReplaceImage, "TextEdit ReplaceImage", "Replace") \
    X(textEditFailFontMsg, "TextEdit FailFontMsg", "This text uses a font that can't be edited yet.") \
    X(textEditFailMsg, "TextEdit FailMsg", "Couldn't edit the text. The file was left unchanged.") \
    X(textEditHintClickHold, "TextEdit HintClickHold", "Click to edit • Hold empty space to add text") \
    X(textEditHintHoldToAdd, "TextEdit HintHoldToAdd", "Hold to add new text") \
    X(textEditRotatedUnsupported, "TextEdit RotatedUnsupported", "Scanned page is rotated — text editing not supported yet") \
    X(textEditOCRNeedMacOS14, "TextEdit OCRNeedMacOS14", "Vietnamese recognition requires the Vietnamese text-recognition language data to be installed") \
    X(textEditOCRRunning, "TextEdit OCRRunning", "Recognizing text (OCR)…") \
    X(textEditOCRNoText, "TextEdit OCRNoText", "No text found on the scanned page") \
    X(textEditPageTooSlow, "TextEdit PageTooSlow", "This page takes too long to read, so its text can't be edited") \
    X(pageEditPageNotFound, "PageEdit PageNotFound", "Page not found") \
    X(pageEditFontUnsupported, "PageEdit FontUnsupported", "This text's font can't be edited yet") \
    X(pageEditCannotNormalize, "PageEdit CannotNormalize", "Couldn't prepare the PDF for editing") \
    X(pageEditOpenFailed, "PageEdit OpenFailed", "Couldn't open the PDF") \
    X(pageEditEmptyRequest, "PageEdit EmptyRequest", "The edit is empty — nothing to change") \
    X(pageEditContentUnreadable, "PageEdit ContentUnreadable", "This page's content can't be read whole, so it can't be edited") \


// The keys here start with "ImageEdit " and the space comes after Edit. imageEditNoImages speaks
// of the page having no original images at all, while imageEditImageNotFound reports that an image
// was not found. The inspector hint names the Replace…, Delete, Done and Cancel controls, so it
// has to stay in step with their labels.
#define DAVU_STRINGS_IMAGE_EDIT(X) \
    X(imageEditHintClick, "ImageEdit HintClick", "Click an image in an orange frame to move, resize, replace or delete it") \
    X(imageEditNoImages, "ImageEdit NoImages", "No original images on this page") \
    X(imageEditImageNotFound, "ImageEdit ImageNotFound", "No image found on the page") \
    X(imageEditInspectorHint, "ImageEdit InspectorHint", "Click the orange frame around an ORIGINAL page image to edit it in place: drag/resize, Replace… (previewed) or Delete, then click Done to apply (Cancel to discard).") \


// Both texts say "original text", meaning text that belongs to the page itself. The wording keeps
// it apart from text the user has added on top, so a translation should keep that word.
#define DAVU_STRINGS_ERASE_TEXT(X) \
    X(eraseTextHint, "EraseText Hint", "Drag a box over the page's original text to erase it") \
    X(eraseTextNoText, "EraseText NoText", "No original text found in this region") \


// These members look like part of the group above, but their keys split at another place:
// imageEditFailTitle pairs with "Image EditFailTitle", not "ImageEdit FailTitle". A lookup by key
// has to use the form written here. Moving the rows into the other group is harmless only if the
// keys are left as they are, since translations are matched to the key. The message also promises
// an unchanged file.
#define DAVU_STRINGS_IMAGE(X) \
    X(imageEditFailTitle, "Image EditFailTitle", "Edit Image") \
    X(imageEditFailMsg, "Image EditFailMsg", "Couldn't edit the image. The file was left unchanged.") \


// Titles, prompts and results are separate rows even where the English is equal: passwordChange
// and passwordChangeTitle both read "Change Password" but can be translated apart. passwordSetMsg
// mentions that encryption happens on Save, whereas passwordSetDoneMsg leaves that out, so they
// suit different moments. passwordStrengthFormat takes a text and then an integer; "Good" and 12
// give "Good · 12 characters". It has no singular form, so a count of 1 also reads "characters".
#define DAVU_STRINGS_PASSWORD(X) \
    X(passwordOpenTitle, "Password OpenTitle", "Password") \
    X(passwordOpenMsg, "Password OpenMsg", "This document is protected. Enter the password to open it.") \
    X(passwordDocTitle, "Password DocTitle", "Document Password") \
    X(passwordChange, "Password Change", "Change Password") \
    X(passwordRemove, "Password Remove", "Remove Password") \
    X(passwordCurrentTitle, "Password CurrentTitle", "Current Password") \
    X(passwordCurrentMsg, "Password CurrentMsg", "Enter the current password to continue.") \
    X(passwordWrongMsg, "Password WrongMsg", "Incorrect password. Please try again.") \
    X(passwordSetTitle, "Password SetTitle", "Set Password") \
    X(passwordChangeTitle, "Password ChangeTitle", "Change Password") \
    X(passwordSetMsg, "Password SetMsg", "The document will require this password each time it's opened (encrypted on Save).") \
    X(passwordNewPlaceholder, "Password NewPlaceholder", "New password") \
    X(passwordConfirmPlaceholder, "Password ConfirmPlaceholder", "Confirm password") \
    X(passwordSetDone, "Password SetDone", "Password Set") \
    X(passwordSetDoneMsg, "Password SetDoneMsg", "The document will require this password each time it's opened.") \
    X(passwordRemovedDone, "Password RemovedDone", "Password Removed") \
    X(passwordRemovedDoneMsg, "Password RemovedDoneMsg", "The document is no longer password protected.") \
    X(passwordShow, "Password Show", "Show") \
    X(passwordHide, "Password Hide", "Hide") \
    X(passwordStrengthWeak, "Password StrengthWeak", "Weak") \
    X(passwordStrengthFair, "Password StrengthFair", "Fair") \
    X(passwordStrengthGood, "Password StrengthGood", "Good") \
    X(passwordStrengthStrong, "Password StrengthStrong", "Strong") \
    X(passwordStrengthFormat, "Password StrengthFormat", "%@ · %d characters") \
    X(passwordNoRecoveryWarning, "Password NoRecoveryWarning", "Davu ROR can't recover the document if you forget this password.") \
    X(passwordProtectedStatus, "Password ProtectedStatus", "Protected") \
    X(passwordProtectedDesc, "Password ProtectedDesc", "Anyone opening this file must enter the password.") \


// The confirmation tells the user that redacted pages become images and that the covered content
// cannot be recovered. That warning belongs before the step that removes the content, which is why
// the question, its two choices and the failure title are kept together.
#define DAVU_STRINGS_REDACT(X) \
    X(redactApplyTitle, "Redact ApplyTitle", "Apply Redactions?") \
    X(redactApplyMsg, "Redact ApplyMsg", "Redacted pages will be flattened to images. The content underneath will be permanently removed and cannot be recovered.") \
    X(redactSaveApply, "Redact SaveApply", "Save & Apply") \
    X(redactDiscard, "Redact Discard", "Discard Redactions") \
    X(redactFailTitle, "Redact FailTitle", "Couldn't Apply Redactions") \


// A link has two kinds of target, a web address or a page of the same document. The caption for
// the page field starts with "Or", so it reads properly only when shown after the address field.
#define DAVU_STRINGS_LINK(X) \
    X(linkTitle, "Link Title", "Link") \
    X(linkEditTarget, "Link EditTarget", "Edit Target") \
    X(linkNew, "Link New", "New Link") \
    X(linkKindWeb, "Link KindWeb", "Web URL") \
    X(linkKindPage, "Link KindPage", "Page in Document") \
    X(linkWebURLPlaceholder, "Link WebURLPlaceholder", "https://example.com") \
    X(linkAdd, "Link Add", "Add") \
    X(linkAddressCaption, "Link AddressCaption", "Address") \
    X(linkGoToPageCaption, "Link GoToPageCaption", "Or go to page") \
    X(linkRemove, "Link Remove", "Remove Link") \


// New and edit titles are separate rows, so the same input can be headed according to whether the
// note exists yet. The placeholder is shared by both cases.
#define DAVU_STRINGS_NOTE(X) \
    X(noteNewTitle, "Note NewTitle", "New Note") \
    X(noteEditTitle, "Note EditTitle", "Edit Note") \
    X(notePlaceholder, "Note Placeholder", "Write a comment…") \


// Keys in this group have a space before every word: commentAuthorTitle pairs with "Comment Author
// Title", not "Comment AuthorTitle". Building a key from the usual pattern would miss these rows.
// commentAuthorDesc describes an empty name as a valid choice that means anonymous, so code
// showing that text must not treat an empty field as an error.
#define DAVU_STRINGS_COMMENT(X) \
    X(commentAuthorTitle, "Comment Author Title", "Display name for comments") \
    X(commentAuthorMessage, "Comment Author Message", "This name is saved in the comments and markups you add, so others can see who made them. You can change it in Settings.") \
    X(commentAuthorPlaceholder, "Comment Author Placeholder", "Your name") \
    X(commentAuthorSkip, "Comment Author Skip", "Skip") \
    X(commentAuthorDesc, "Comment Author Desc", "Saved in the comments and markups you add. Leave empty to stay anonymous.") \


// freeTextEditTitle has the same English as textEditTitle but its own key, because one concerns
// added text and the other the text of the page. The style hint states a position on screen and a
// shortcut, so moving the Properties panel or changing Ctrl+Enter makes the sentence wrong.
#define DAVU_STRINGS_FREE_TEXT(X) \
    X(freeTextNewTitle, "FreeText NewTitle", "Add Text") \
    X(freeTextEditTitle, "FreeText EditTitle", "Edit Text") \
    X(freeTextPlaceholder, "FreeText Placeholder", "Type text…") \
    X(freeTextStyleHint, "FreeText StyleHint", "Change font, size and color in the Properties panel on the right. Ctrl+Enter to finish.") \


// Lists every group of this file once. Dropping a line removes that group's members from the
// expansion, while listing a group twice would produce each of its rows twice.
#define DAVU_STRINGS_SECTION(X) \
    DAVU_STRINGS_SIGNATURE(X) \
    DAVU_STRINGS_TEXT_EDIT(X) \
    DAVU_STRINGS_IMAGE_EDIT(X) \
    DAVU_STRINGS_ERASE_TEXT(X) \
    DAVU_STRINGS_IMAGE(X) \
    DAVU_STRINGS_PASSWORD(X) \
    DAVU_STRINGS_REDACT(X) \
    DAVU_STRINGS_LINK(X) \
    DAVU_STRINGS_NOTE(X) \
    DAVU_STRINGS_COMMENT(X) \
    DAVU_STRINGS_FREE_TEXT(X) \


// Uses the form without composed keys, so every text in this section has a member and can be
// reached by name in code. A misspelled member then fails to compile, unlike a misspelled key
// string.
DAVU_STRINGS_DEFINE_SECTION(sectionSignaturesEditing, DAVU_STRINGS_SECTION)
