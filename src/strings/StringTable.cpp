/*
 * Picks the interface language and holds its translated texts, with the English defaults as
 * fallback. process() walks the whole path once: it registers the built-in resources, finds which
 * language files exist, matches them against the wanted languages and loads one JSON file into a
 * hash. From then on lookup() reads that constant table. A missing or malformed file is not
 * reported; it gives an empty table, and lookup() then answers in English.
 */
#include "strings/StringTable.h"

#include "platform/core/Settings.h"
#include "strings/StringFormat.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>

// Resources of a static library must be registered explicitly, outside any
// namespace.
static void initTranslationResources()
{
    Q_INIT_RESOURCE(strings_translations);
}

namespace davu {
namespace {

// "pt_BR" and "pt-br" name the same language as "pt-BR".
QString normalized(const QString& code)
{
    QString c = code.trimmed();
    c.replace(u'_', u'-');
    return c;
}

QString baseOf(const QString& code)
{
    const qsizetype dash = code.indexOf(u'-');
    return dash < 0 ? code : code.left(dash);
}

} // namespace

const QStringList& StringTable::offeredLanguages()
{
    static const QStringList codes = {QStringLiteral("en"), QStringLiteral("vi"), QStringLiteral("es"),
                                      QStringLiteral("hi"), QStringLiteral("id"), QStringLiteral("pt-BR"),
                                      QStringLiteral("th")};
    return codes;
}

QString StringTable::resourceFolder()
{
    return QStringLiteral(":/strings/translations");
}

StringTable::StringTable(QString language, QHash<QString, QString> texts)
    : m_language(std::move(language)), m_texts(std::move(texts))
{
}

StringTable StringTable::fromJson(const QString& language, const QByteArray& json)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    QHash<QString, QString> texts;
    // A parse failure gives a null document, which is handled like a JSON array: the table stays
    // empty but keeps its language code.
    if (doc.isObject()) {
        const QJsonObject object = doc.object();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.value().isString())
                texts.insert(it.key(), it.value().toString());
        }
    }
    return StringTable(language, std::move(texts));
}

StringTable StringTable::load(const QString& language, const QString& folder)
{
    // Only the offered codes name a file, so a stored setting never becomes
    // part of a path.
    if (language == u"en" || !offeredLanguages().contains(language))
        return StringTable(language, {});
    QFile file(folder + u'/' + language + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return StringTable(language, {});
    return fromJson(language, file.readAll());
}

QString StringTable::lookup(const QString& key, const QString& english) const
{
    const auto it = m_texts.constFind(key);
    if (it == m_texts.constEnd() || it->isEmpty())
        return english;
    // For the English "%d items", a translation written with %@ is refused here, before the
    // caller's integer meets it.
    if (!StringFormat::sameArguments(english, *it))
        return english;
    return *it;
}

QStringList StringTable::availableLanguages(const QString& folder)
{
    QStringList codes{QStringLiteral("en")};
    for (const QString& code : offeredLanguages()) {
        // "en" is already in the list and has no file, so it is passed over.
        if (code != u"en" && QFile::exists(folder + u'/' + code + QStringLiteral(".json")))
            codes.append(code);
    }
    return codes;
}

QString StringTable::chooseLanguage(const QStringList& preferred, const QStringList& available)
{
    for (const QString& raw : preferred) {
        const QString wanted = normalized(raw);
        if (wanted.isEmpty())
            continue;
        // All three passes run for one wish before the next is tried, so a loose match of an
        // earlier wish beats an exact one of a later: "pt-PT, vi" gives "pt-BR" when both are
        // available.
        for (const QString& code : available) {
            if (code.compare(wanted, Qt::CaseInsensitive) == 0)
                return code;
        }
        const QString base = baseOf(wanted);
        for (const QString& code : available) {
            if (code.compare(base, Qt::CaseInsensitive) == 0)
                return code;
        }
        for (const QString& code : available) {
            if (baseOf(code).compare(base, Qt::CaseInsensitive) == 0)
                return code;
        }
    }
    return QStringLiteral("en");
}

QStringList StringTable::preferredLanguages()
{
    // An empty stored list counts as no choice; passed on, it would force English.
    if (const auto chosen = languageSetting(); chosen && !chosen->isEmpty())
        return *chosen;
    return QLocale::system().uiLanguages();
}

const StringTable& StringTable::process()
{
    // The resources must be registered before availableLanguages() looks for files, or only "en"
    // would be found. A changed setting shows at the next start of the process.
    static const StringTable table = [] {
        initTranslationResources();
        const QString folder = resourceFolder();
        return load(chooseLanguage(preferredLanguages(), availableLanguages(folder)), folder);
    }();
    return table;
}

std::optional<QStringList> languageSetting()
{
    return Settings::shared().stringArray(QStringLiteral("AppleLanguages"));
}

} // namespace davu
