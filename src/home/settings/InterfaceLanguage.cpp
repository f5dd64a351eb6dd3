/*
 * Maps between the stored language choice, the language codes on offer and the menu's indexes. The
 * menu and storeChoice() both take their order from availableLanguageCodes(), so an index means
 * the same code in each. The overloads with parameters hold the logic, and those without feed them
 * the stored settings and the process's language.
 */
#include "home/settings/InterfaceLanguage.h"

#include "platform/core/Settings.h"
#include "strings/StringTable.h"

#include <QHash>

namespace davu::InterfaceLanguage {

namespace {
const QString key = QStringLiteral("AppleLanguages");
} // namespace

QStringList availableLanguageCodes(const QStringList& carried)
{
    // The order comes from offeredLanguages(), not from the carried list, so menu positions do not
    // depend on how the resources are listed.
    QStringList codes;
    for (const QString& code : StringTable::offeredLanguages()) {
        if (carried.contains(code))
            codes.append(code);
    }
    return codes;
}

QStringList availableLanguageCodes()
{
    return availableLanguageCodes(StringTable::availableLanguages(StringTable::resourceFolder()));
}

QString nativeName(const QString& code)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("vi"), QStringLiteral("Tiếng Việt")},
        {QStringLiteral("es"), QStringLiteral("Español")},
        {QStringLiteral("hi"), QStringLiteral("हिन्दी")},
        {QStringLiteral("id"), QStringLiteral("Bahasa Indonesia")},
        {QStringLiteral("pt-BR"), QStringLiteral("Português (Brasil)")},
        {QStringLiteral("th"), QStringLiteral("ไทย")},
    };
    return names.value(code, code);
}

// Only the first stored entry counts. With en and vi available, "en-GB" gives 1 and "vi" gives 2;
// "pt" does not match "pt-BR" and gives 0. The hyphen in the prefix test keeps a code from
// matching a longer code that merely starts with the same letters.
int languageIndex(const QStringList& stored, const QStringList& available)
{
    if (stored.isEmpty())
        return 0;
    const QString& first = stored.first();
    for (int i = 0; i < available.size(); ++i) {
        if (first == available[i] || first.startsWith(available[i] + QLatin1Char('-')))
            return i + 1;
    }
    return 0;
}

int currentLanguageIndex()
{
    // Only the application's own setting counts: a language order set for
    // the whole desktop means following the system.
    return languageIndex(Settings::shared().stringArray(key).value_or(QStringList()), availableLanguageCodes());
}

void storeChoice(int index)
{
    const QStringList codes = availableLanguageCodes();
    // An index past the end is treated like 0 and follows the system, which also keeps codes[index
    // - 1] in range.
    if (index <= 0 || index > codes.size()) {
        Settings::shared().remove(key);
        return;
    }
    Settings::shared().setStringArray(key, {codes[index - 1]});
}

bool nextStartChangesLanguage(const QStringList& preferred, const QStringList& available, const QString& inUse)
{
    return StringTable::chooseLanguage(preferred, available) != inUse;
}

bool nextStartChangesLanguage()
{
    return nextStartChangesLanguage(StringTable::preferredLanguages(),
                                    StringTable::availableLanguages(StringTable::resourceFolder()),
                                    StringTable::process().language());
}

} // namespace davu::InterfaceLanguage
