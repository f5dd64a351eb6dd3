// Catalog entries: voice notes and editor commands.
// Each row: member, key, English default. See StringSection.h.

#include "strings/StringSection.h"

// The macro applies X to one row after another, so whatever X expands to decides what becomes of
// the list. The last row also ends in a backslash, which pulls the following blank line into the
// macro. Keep a blank line after the last row: without one, the next #define would be spliced into
// this list. The two rows whose member ends in Format hold a %@ that takes a value. The ● and ■ in
// the hints repeat the signs on the record and stop labels, so change them together.
#define DAVU_STRINGS_AUDIO(X) \
    X(audioRecorderTitle, "Audio RecorderTitle", "Voice Recording") \
    X(audioPlayerTitle, "Audio PlayerTitle", "Voice Note") \
    X(audioRecordIdle, "Audio RecordIdle", "● Record") \
    X(audioRecordStop, "Audio RecordStop", "■ Stop") \
    X(audioPlay, "Audio Play", "Play") \
    X(audioPause, "Audio Pause", "Pause") \
    X(audioListen, "Audio Listen", "Listen") \
    X(audioHintPressToRecord, "Audio HintPressToRecord", "Press the red button to record") \
    X(audioMicDenied, "Audio MicDenied", "Microphone access not granted") \
    X(audioNoMicrophone, "Audio NoMicrophone", "No microphone was found.") \
    X(audioRecordFailFormat, "Audio RecordFailFormat", "Couldn't record: %@") \
    X(audioRecordingBadge, "Audio RecordingBadge", "Recording") \
    X(audioPausedBadge, "Audio PausedBadge", "Paused") \
    X(audioHintStop, "Audio HintStop", "Press ■ to stop") \
    X(audioHintPaused, "Audio HintPaused", "Paused — press ● to continue") \
    X(audioRecordedFormat, "Audio RecordedFormat", "Recorded %@") \
    X(audioReviewHint, "Audio ReviewHint", "Listen back before saving") \
    X(audioRecordAgainShort, "Audio RecordAgainShort", "Record Again") \
    X(audioSaveToPage, "Audio SaveToPage", "Add to Page") \
    X(audioResume, "Audio Resume", "Resume") \
    X(audioPlayFailed, "Audio PlayFailed", "Couldn't play this recording") \


// These labels hold no placeholders, so they can be shown as they are.
#define DAVU_STRINGS_MORE(X) \
    X(moreShare, "More Share", "Share") \
    X(moreExportFlattened, "More ExportFlattened", "Export Flattened") \
    X(moreProtect, "More Protect", "Protect") \
    X(moreGoToPage, "More GoToPage", "Go to Page") \
    X(moreReduceSize, "More ReduceSize", "Reduce File Size") \
    X(moreSaveAsCopy, "More SaveAsCopy", "Save a Copy") \
    X(moreAnnotationList, "More AnnotationList", "Annotation List") \


// The success message exists twice: saveAsCopyMessage has no placeholder, while
// saveAsCopyMessageFolder needs a folder name for its %@.
#define DAVU_STRINGS_SAVE_AS_COPY(X) \
    X(saveAsCopySuccess, "SaveAsCopy Success", "Copy saved") \
    X(saveAsCopyMessage, "SaveAsCopy Message", "A copy has been saved to the same folder.") \
    X(saveAsCopyMessageFolder, "SaveAsCopy MessageFolder", "A copy has been saved to the folder “%@”.") \
    X(saveAsCopyOpen, "SaveAsCopy Open", "Open Copy") \
    X(saveAsCopyFailed, "SaveAsCopy Failed", "Could not save the copy.") \


// signedDocCopySaved is the one row here with a placeholder, set between curly quotes that belong
// to the text.
#define DAVU_STRINGS_SIGNED_DOC(X) \
    X(signedDocBanner, "SignedDoc Banner", "Digitally signed document — saving to this file will invalidate the signature") \
    X(signedDocAlertTitle, "SignedDoc AlertTitle", "Digitally Signed File") \
    X(signedDocAlertMessage, "SignedDoc AlertMessage", "Saving changes to this file will invalidate its digital signature. Save as a copy to keep the signed file intact.") \
    X(signedDocOverwrite, "SignedDoc Overwrite", "Save Anyway") \
    X(signedDocDiscard, "SignedDoc Discard", "Don’t Save") \
    X(signedDocCopySaved, "SignedDoc CopySaved", "Saved as a copy “%@”") \
    X(signedDocDismissBanner, "SignedDoc DismissBanner", "Dismiss") \


// Both count rows take an integer through %d, the singular one too, so the same argument fits
// either: 12 gives "of 12 pages" and 1 gives "of 1 page".
#define DAVU_STRINGS_GO_TO_PAGE(X) \
    X(goToPageOfPages, "GoToPage OfPages", "of %d pages") \
    X(goToPageOfOnePage, "GoToPage OfOnePage", "of %d page") \
    X(goToPageGoFull, "GoToPage GoFull", "Go") \
    X(goToPageFirst, "GoToPage First", "First page") \
    X(goToPageLast, "GoToPage Last", "Last page") \


// reduceSavedHint names the target folder in fixed text with no placeholder, so it must be edited
// if the copy goes elsewhere.
#define DAVU_STRINGS_REDUCE(X) \
    X(reduceCurrentSize, "Reduce CurrentSize", "Current size") \
    X(reduceResultTitle, "Reduce ResultTitle", "File size reduced") \
    X(reduceSavedHint, "Reduce SavedHint", "The reduced copy was saved to My Documents.") \
    X(reduceNoGain, "Reduce NoGain", "This file is already optimized — it can’t be reduced further.") \
    X(reduceSmallestDesc, "Reduce SmallestDesc", "Smallest file — images drop to low resolution; text stays selectable.") \
    X(reduceBalancedDesc, "Reduce BalancedDesc", "Sharp enough to read and print — recommended.") \
    X(reduceSharpestDesc, "Reduce SharpestDesc", "Keeps high quality, shrinks less.") \


// A single row still gets its own list, so it chains into the section like the others.
#define DAVU_STRINGS_EXPORT(X) \
    X(exportFailed, "Export Failed", "Could not export the file.") \


// Two cancel messages differ in what %@ stands for: the output that was written, or the
// destination the document was sent to.
#define DAVU_STRINGS_PRINT(X) \
    X(printFailed, "Print Failed", "Could not print the document.") \
    X(printAlreadyWritten, "Print AlreadyWritten", "Too late to cancel: %@ was already written.") \
    X(printAlreadySent, "Print AlreadySent", "Too late to cancel: the document was already sent to %@.") \


// Joins the lists into one by handing the same X to each in turn. A new list must be added here
// too, or its rows don't reach the section.
#define DAVU_STRINGS_SECTION(X) \
    DAVU_STRINGS_AUDIO(X) \
    DAVU_STRINGS_MORE(X) \
    DAVU_STRINGS_SAVE_AS_COPY(X) \
    DAVU_STRINGS_SIGNED_DOC(X) \
    DAVU_STRINGS_GO_TO_PAGE(X) \
    DAVU_STRINGS_REDUCE(X) \
    DAVU_STRINGS_EXPORT(X) \
    DAVU_STRINGS_PRINT(X) \


// The list macro is passed by name, without parentheses, so it isn't expanded at this point and
// the defining macro can supply its own X.
DAVU_STRINGS_DEFINE_SECTION(sectionVoiceCommands, DAVU_STRINGS_SECTION)
