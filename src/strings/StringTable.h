#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace davu {

// The translated texts of one interface language, key → text. English has no
// table of its own: its texts are the catalog's built-in defaults.
class StringTable {
public:
    // Interface languages the application can offer, in the order of the
    // settings' language menu. English is always available.
    static const QStringList& offeredLanguages();
    // Resource folder holding one "<code>.json" table per translated language.
    static QString resourceFolder();

    StringTable() = default;
    StringTable(QString language, QHash<QString, QString> texts);

    // A JSON object of key → text. Anything else, or a member whose value is
    // not a text, contributes nothing.
    static StringTable fromJson(const QString& language, const QByteArray& json);
    // The table of `language` in `folder`; empty when there is none.
    static StringTable load(const QString& language, const QString& folder);

    const QString& language() const { return m_language; }
    bool isEmpty() const { return m_texts.isEmpty(); }

    // The key's text in this table, or `english` when the table has no usable
    // translation: none, an empty one, or one whose placeholders take other
    // arguments than the English text does.
    QString lookup(const QString& key, const QString& english) const;

    // Languages among offeredLanguages() that have a table in `folder`, with
    // "en" first.
    static QStringList availableLanguages(const QString& folder);

    // The first of `preferred` (in order) that matches an available language:
    // exactly, by its base language ("vi-VN" → "vi"), or by a region of the
    // same language ("pt-PT" → "pt-BR"). "en" when none matches.
    static QString chooseLanguage(const QStringList& preferred, const QStringList& available);

    // The user's language choice (the "AppleLanguages" setting) when present
    // and not empty, else the system's interface languages.
    static QStringList preferredLanguages();

    // The table of the interface language, chosen and loaded once per process
    // at its first use; safe to call from any thread.
    static const StringTable& process();

private:
    QString m_language = QStringLiteral("en");
    QHash<QString, QString> m_texts;
};

// The languages stored under "AppleLanguages", or nothing when the setting is
// absent. Kept apart so the settings store is read in one place.
std::optional<QStringList> languageSetting();

} // namespace davu
