// Catalog entries: settings page.
// Each row: member, key, English default. See StringSection.h.

#include "strings/StringSection.h"

// The prefix is written ST in keys, with both letters capital, so stThemeDark pairs with "ST
// ThemeDark". stShareText takes a %@ argument although its name lacks the Format ending that
// stVersionFormat has. Several descriptions quote labels and places from elsewhere in the
// interface, such as File ▸ New, the "New Document" card, the Display button and Fill & Sign ▸
// Signature; when one of those is renamed, the sentence here has to follow. The app name is also
// spelled out inside the texts and is not filled in by a placeholder.
#define DAVU_STRINGS_ST(X) \
    X(stWebsite, "ST Website", "Davu ROR Website") \
    X(stPrivacy, "ST Privacy", "Privacy Policy") \
    X(stTerms, "ST Terms", "Terms of Service") \
    X(stContact, "ST Contact", "Contact Support") \
    X(stTitle, "ST Title", "Settings") \
    X(stSectionAppearance, "ST SectionAppearance", "Appearance") \
    X(stTheme, "ST Theme", "Theme") \
    X(stThemeSystem, "ST ThemeSystem", "System") \
    X(stThemeLight, "ST ThemeLight", "Light") \
    X(stThemeDark, "ST ThemeDark", "Dark") \
    X(stPageSize, "ST PageSize", "New PDF page size") \
    X(stCompressPreset, "ST CompressPreset", "Default compression quality") \
    X(stCompressSmallest, "ST CompressSmallest", "Smallest") \
    X(stCompressBalanced, "ST CompressBalanced", "Balanced") \
    X(stCompressSharpest, "ST CompressSharpest", "Sharpest") \
    X(stLanguage, "ST Language", "Language") \
    X(stRateApp, "ST RateApp", "Rate the App") \
    X(stShareApp, "ST ShareApp", "Share the App") \
    X(stShareText, "ST ShareText", "Check out Davu ROR – read, edit & sign PDFs: %@") \
    X(stLanguageSystem, "ST LanguageSystem", "Same as System") \
    X(stLanguageRestartTitle, "ST LanguageRestartTitle", "Restart to change the language") \
    X(stLanguageRestartMsg, "ST LanguageRestartMsg", "Davu ROR will use the new language the next time it opens.") \
    X(stRestartNow, "ST RestartNow", "Quit Now") \
    X(stLater, "ST Later", "Later") \
    X(stMenuSettings, "ST MenuSettings", "Settings…") \
    X(stVersionFormat, "ST VersionFormat", "Version %@") \
    X(stLinkWebsite, "ST LinkWebsite", "Website") \
    X(stLinkPrivacy, "ST LinkPrivacy", "Privacy") \
    X(stSectionEditor, "ST SectionEditor", "PDF Editor") \
    X(stSectionDocuments, "ST SectionDocuments", "PDF Documents") \
    X(stSectionSignatures, "ST SectionSignatures", "Saved Signatures") \
    X(stLanguageDesc, "ST LanguageDesc", "Reopen Davu ROR to apply a new language") \
    X(stScrollDesc, "ST ScrollDesc", "When opening a document — change it quickly with the editor’s Display button") \
    X(stPageTheme, "ST PageTheme", "Page Color") \
    X(stPageThemeDesc, "ST PageThemeDesc", "Page tone while reading — annotations keep their real colors") \
    X(stPageSizeDesc, "ST PageSizeDesc", "Used by File ▸ New and the “New Document” card") \
    X(stCompressDesc, "ST CompressDesc", "Preselected in Reduce File Size and the Compress tool") \
    X(stSignaturesDesc, "ST SignaturesDesc", "Reuse them when signing (Fill & Sign ▸ Signature). Stored on this computer only.") \
    X(stAddSignature, "ST AddSignature", "Add Signature…") \


// Wraps the single group so that this file offers the same one-parameter list as the other
// sections. Further groups would be added as more lines here, each ending in a backslash.
#define DAVU_STRINGS_SECTION(X) \
    DAVU_STRINGS_ST(X) \


// Needs every group macro defined above it, because the list is expanded at this point.
// DAVU_STRINGS_SECTION is defined again with other contents in each section file, so these files
// have to be compiled as separate translation units.
DAVU_STRINGS_DEFINE_SECTION(sectionSettings, DAVU_STRINGS_SECTION)
