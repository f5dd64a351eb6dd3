#pragma once
// The interface language choice: the languages the application carries, the
// stored choice under "AppleLanguages" (one code, or absent to follow the
// system) and its menu index (0 follows the system, i ≥ 1 is the i-th code).
#include <QString>
#include <QStringList>

namespace davu::InterfaceLanguage {

// Of en, vi, es, hi, id, pt-BR, th (in that order), those the application
// carries a translation of.
QStringList availableLanguageCodes();
QStringList availableLanguageCodes(const QStringList& carried);
// The language's name in itself ("Tiếng Việt"); the code when unknown.
QString nativeName(const QString& code);
int currentLanguageIndex();
int languageIndex(const QStringList& stored, const QStringList& available);
// Stores the choice of a menu index; index 0 removes the key.
void storeChoice(int index);
// Whether a start with these preferred languages (the stored choice, else
// the system's) would show another language than `inUse`.
bool nextStartChangesLanguage(const QStringList& preferred, const QStringList& available, const QString& inUse);
// The same for the stored choice and the language this process shows.
bool nextStartChangesLanguage();

} // namespace davu::InterfaceLanguage
