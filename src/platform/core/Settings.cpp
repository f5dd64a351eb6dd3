/*
 * Keeps typed settings as one JSON object in memory and mirrors it to a file. A read looks its key
 * up in that object and checks the JSON type; a setter changes one key and then rewrites the whole
 * file through save(). The object, the path and the write flag are shared state guarded by
 * m_mutex, which is not recursive, and load() and save() rely on their caller holding it. Byte
 * arrays travel as tagged base64 objects, while toVariant() and fromVariant() convert nested
 * values for the generic read and write.
 */
#include "Settings.h"

#include "JsonBounds.h"
#include "Log.h"
#include "Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <cmath>

namespace davu {

// Keys live in a sorted map: an insertion-ordered one looks each key up by
// linear search, so reading a file of many keys took quadratic time.
using Json = nlohmann::json;

namespace {

// Byte strings have no JSON form; they travel as an object with this one key.
constexpr const char* dataTag = "$data";
// A settings file is a handful of keys (the largest value, the signature
// library, is well under a megabyte); anything far larger is not ours.
constexpr qint64 maxFileSize = 16 * 1024 * 1024;
// Nesting deeper than this is not a settings file; refusing it keeps the
// recursive writer and converters off deep stacks.
constexpr int maxDepth = 64;

std::string key8(const QString& key) { return key.toStdString(); }
// Passing the length keeps text with an embedded NUL whole.
QString fromStd(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The bytes 01 02 become {"$data": "AQI="}, the one shape that jsonData() accepts back.
Json dataJson(const QByteArray& bytes)
{
    Json j = Json::object();
    j[dataTag] = bytes.toBase64().toStdString();
    return j;
}

// Gives bytes only for an object whose single member is the tag with a string of strict base64. A
// second key, another value type or a stray character yields nullopt, and the caller then treats
// the object as an ordinary map or as the wrong type.
std::optional<QByteArray> jsonData(const Json& j)
{
    if (!j.is_object() || j.size() != 1)
        return std::nullopt;
    auto it = j.find(dataTag);
    if (it == j.end() || !it->is_string())
        return std::nullopt;
    const std::string& text = it->get_ref<const std::string&>();
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

// Accepts integers as well as reals, so a stored 3 reads as 3.0; integers beyond 2^53 may be
// rounded to a nearby double.
std::optional<double> jsonNumber(const Json& j)
{
    if (!j.is_number())
        return std::nullopt;
    double v = j.get<double>();
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

// Recurses through arrays and objects. A JSON null ends in the default case as an invalid
// QVariant, which value() reports as absent.
QVariant toVariant(const Json& j)
{
    switch (j.type()) {
    case Json::value_t::boolean: return j.get<bool>();
    case Json::value_t::number_integer: return QVariant::fromValue<qint64>(j.get<qint64>());
    // The parser gives non-negative integers the unsigned type, so a plain 5 from the file comes
    // through here and must become a qint64 just as a negative number does. 9223372036854775808,
    // one past the qint64 maximum, becomes a double instead of wrapping to a negative number.
    case Json::value_t::number_unsigned: {
        auto u = j.get<quint64>();
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant::fromValue<qint64>(qint64(u));
        return double(u);
    }
    case Json::value_t::number_float: {
        auto v = jsonNumber(j);
        return v ? QVariant(*v) : QVariant();
    }
    case Json::value_t::string: return fromStd(j.get_ref<const std::string&>());
    case Json::value_t::array: {
        QVariantList list;
        for (const Json& m : j)
            list.append(toVariant(m));
        return list;
    }
    case Json::value_t::object: {
        // The test for data comes before the map; otherwise stored bytes would come back as a map
        // with one text entry.
        if (auto bytes = jsonData(j))
            return *bytes;
        QVariantMap map;
        for (auto it = j.begin(); it != j.end(); ++it)
            map.insert(fromStd(it.key()), toVariant(it.value()));
        return map;
    }
    default: return QVariant();
    }
}

// The outermost value has depth 0 and each variant list or map adds one, so a member at depth 65
// is refused. One refused member fails the whole conversion, so a value is never stored with parts
// left out.
std::optional<Json> fromVariant(const QVariant& v, int depth = 0)
{
    if (depth > maxDepth)
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::Bool: return Json(v.toBool());
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar: return Json(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: return Json(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float: {
        double d = v.toDouble();
        // JSON has no infinity or NaN; the library would write them as null and the number would
        // be lost.
        if (!std::isfinite(d))
            return std::nullopt;
        return Json(d);
    }
    case QMetaType::QString: return Json(v.toString().toStdString());
    case QMetaType::QByteArray: return dataJson(v.toByteArray());
    case QMetaType::QStringList: {
        Json arr = Json::array();
        for (const QString& s : v.toStringList())
            arr.push_back(s.toStdString());
        return arr;
    }
    case QMetaType::QVariantList: {
        Json arr = Json::array();
        for (const QVariant& m : v.toList()) {
            auto j = fromVariant(m, depth + 1);
            if (!j)
                return std::nullopt;
            arr.push_back(std::move(*j));
        }
        return arr;
    }
    case QMetaType::QVariantMap: {
        Json obj = Json::object();
        const QVariantMap map = v.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            auto j = fromVariant(it.value(), depth + 1);
            if (!j)
                return std::nullopt;
            obj[it.key().toStdString()] = std::move(*j);
        }
        return obj;
    }
    default: return std::nullopt;
    }
}

} // namespace

// Defined here so that the header does not need the JSON library.
struct Settings::Store {
    Json root = Json::object();

    // The pointer leads into root and goes stale once the key is erased, so callers use it only
    // while they hold m_mutex.
    const Json* find(const QString& key) const
    {
        auto it = root.find(key8(key));
        return it == root.end() ? nullptr : &it.value();
    }
};

Settings::Settings(QString filePath)
    : m_filePath(std::move(filePath)), m_store(std::make_unique<Store>())
{
    QMutexLocker lock(&m_mutex);
    load();
}

// Defaulted here, where Store is complete, because unique_ptr needs the full type to delete it.
Settings::~Settings() = default;

Settings& Settings::shared()
{
    // The language guarantees that this is constructed once, even when several threads make the
    // first call together.
    static Settings instance(defaultFilePath());
    return instance;
}

// Reloads in place, so references obtained from shared() stay valid. Values in memory are
// discarded, because load() empties the store first.
void Settings::resetForTesting()
{
    Settings& s = shared();
    QMutexLocker lock(&s.m_mutex);
    s.m_filePath = defaultFilePath();
    s.load();
}

QString Settings::defaultFilePath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Davu ROR/settings.json");
}

QString Settings::filePath() const
{
    QMutexLocker lock(&m_mutex);
    return m_filePath;
}

// Starts from an empty, writable store, which is also what a missing file leaves: a first run is
// no error. A good file replaces root and returns from inside the try; the other paths set problem
// and fall through to the move aside at the end.
void Settings::load()
{
    m_store->root = Json::object();
    m_canWrite = true;

    QFile file(m_filePath);
    if (!file.exists())
        return;

    QString problem;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else if (file.size() > maxFileSize) {
        // Checked before reading, so an oversized file is not pulled into memory; exactly 16 MiB
        // still passes.
        problem = QStringLiteral("file too large");
    } else {
        const QByteArray bytes = file.readAll();
        file.close();
        // toVariant() has no depth limit of its own, so the maxDepth passed here is what bounds
        // its recursion over loaded data.
        if (const auto refused = JsonBounds::refusal(bytes, {maxDepth, maxFileSize})) {
            problem = *refused;
        } else {
            try {
                Json parsed = Json::parse(bytes.begin(), bytes.end());
                if (parsed.is_object()) {
                    m_store->root = std::move(parsed);
                    return;
                }
                problem = QStringLiteral("top level is not an object");
            } catch (const std::exception& e) {
                problem = QString::fromUtf8(e.what());
            }
        }
    }

    // Keep the unreadable file for the user rather than overwriting it.
    const QString aside = Paths::moveAsideUnreadable(m_filePath);
    // With the bad file still in place the next save would replace it, so writing is turned off
    // and changes live only in memory. Once it has been moved, the store starts empty and the next
    // change creates a new file.
    if (aside.isEmpty()) {
        davuLog("[Settings]", "Cannot read %s (%s) and cannot move it aside; changes will not be saved",
                qPrintable(m_filePath), qPrintable(problem));
        m_canWrite = false;
    } else {
        davuLog("[Settings]", "Cannot read %s (%s); moved it to %s", qPrintable(m_filePath),
                qPrintable(problem), qPrintable(aside));
    }
}

// Writes the whole object, not just the changed key. Failures are logged but not reported to the
// setter's caller: the change stays in memory, and the next save that succeeds carries it to disk.
void Settings::save()
{
    if (!m_canWrite)
        return;
    std::string text;
    try {
        // Invalid UTF-8 is written as the replacement character; the library's default handler
        // would throw, and nothing would be saved.
        text = m_store->root.dump(2, ' ', false, Json::error_handler_t::replace);
    } catch (const std::exception& e) {
        davuLog("[Settings]", "Cannot encode settings: %s", e.what());
        return;
    }
    text.push_back('\n');
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        davuLog("[Settings]", "Cannot create %s", qPrintable(folder));
        return;
    }
    auto status = Paths::writeFileAtomically(m_filePath, QByteArray::fromStdString(text));
    if (!status)
        davuLog("[Settings]", "Cannot write %s: %s", qPrintable(m_filePath),
                qPrintable(status.error().description));
}

// Looks at presence only: a key holding null is contained, although value() returns nullopt for
// it.
bool Settings::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_store->find(key) != nullptr;
}

void Settings::remove(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    // Removing an absent key does not touch the file.
    if (m_store->root.erase(key8(key)) > 0)
        save();
}

std::optional<qint64> Settings::integer(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    const Json* j = m_store->find(key);
    if (!j)
        return std::nullopt;
    // is_number_integer() is true for unsigned values too, so they are sorted out here and
    // range-checked below. One key can hold either kind: setInteger(5) stores a signed 5, which a
    // reload turns into an unsigned one.
    if (j->is_number_integer() && !j->is_number_unsigned())
        return j->get<qint64>();
    if (j->is_number_unsigned()) {
        auto u = j->get<quint64>();
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            return qint64(u);
    }
    return std::nullopt;
}

std::optional<double> Settings::number(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    const Json* j = m_store->find(key);
    return j ? jsonNumber(*j) : std::nullopt;
}

std::optional<bool> Settings::boolean(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    const Json* j = m_store->find(key);
    if (!j || !j->is_boolean())
        return std::nullopt;
    return j->get<bool>();
}

std::optional<QString> Settings::string(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    const Json* j = m_store->find(key);
    if (!j || !j->is_string())
        return std::nullopt;
    return fromStd(j->get_ref<const std::string&>());
}

std::optional<QByteArray> Settings::data(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    const Json* j = m_store->find(key);
    return j ? jsonData(*j) : std::nullopt;
}

std::optional<QStringList> Settings::stringArray(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    const Json* j = m_store->find(key);
    if (!j || !j->is_array())
        return std::nullopt;
    // An empty array gives an empty list, which callers can tell from the nullopt of an absent
    // key.
    QStringList list;
    for (const Json& m : *j) {
        if (!m.is_string())
            return std::nullopt;
        list.append(fromStd(m.get_ref<const std::string&>()));
    }
    return list;
}

std::optional<QList<QByteArray>> Settings::dataArray(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    const Json* j = m_store->find(key);
    if (!j || !j->is_array())
        return std::nullopt;
    QList<QByteArray> list;
    for (const Json& m : *j) {
        auto bytes = jsonData(m);
        if (!bytes)
            return std::nullopt;
        list.append(*bytes);
    }
    return list;
}

std::optional<QMap<QString, QByteArray>> Settings::dataDictionary(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    const Json* j = m_store->find(key);
    // An object that reads as bytes is data, not a dictionary. A dictionary whose only key is
    // "$data" still passes, because its member is a nested object and jsonData() wants a string
    // there.
    if (!j || !j->is_object() || jsonData(*j))
        return std::nullopt;
    QMap<QString, QByteArray> map;
    for (auto it = j->begin(); it != j->end(); ++it) {
        auto bytes = jsonData(it.value());
        if (!bytes)
            return std::nullopt;
        map.insert(fromStd(it.key()), *bytes);
    }
    return map;
}

std::optional<QVariant> Settings::value(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    const Json* j = m_store->find(key);
    if (!j)
        return std::nullopt;
    QVariant v = toVariant(*j);
    if (!v.isValid())
        return std::nullopt;
    return v;
}

void Settings::setInteger(const QString& key, qint64 value)
{
    QMutexLocker lock(&m_mutex);
    // Indexing inserts the key or replaces its old value whatever type that had, so a setter can
    // change a key's type.
    m_store->root[key8(key)] = value;
    save();
}

void Settings::setNumber(const QString& key, double value)
{
    if (!std::isfinite(value)) {
        // Called before the lock is taken: remove() locks m_mutex itself, and locking it twice on
        // one thread would deadlock.
        remove(key);
        return;
    }
    QMutexLocker lock(&m_mutex);
    // A whole number stays real: 3.0 is written as 3.0, so integer() finds nothing under this key,
    // even after a reload.
    m_store->root[key8(key)] = value;
    save();
}

void Settings::setBoolean(const QString& key, bool value)
{
    QMutexLocker lock(&m_mutex);
    m_store->root[key8(key)] = value;
    save();
}

void Settings::setString(const QString& key, const QString& value)
{
    QMutexLocker lock(&m_mutex);
    m_store->root[key8(key)] = value.toStdString();
    save();
}

void Settings::setData(const QString& key, const QByteArray& value)
{
    QMutexLocker lock(&m_mutex);
    m_store->root[key8(key)] = dataJson(value);
    save();
}

void Settings::setStringArray(const QString& key, const QStringList& value)
{
    // Built before locking, since it uses only the argument; other threads wait just for the store
    // and the save.
    Json arr = Json::array();
    for (const QString& s : value)
        arr.push_back(s.toStdString());
    QMutexLocker lock(&m_mutex);
    m_store->root[key8(key)] = std::move(arr);
    save();
}

void Settings::setDataArray(const QString& key, const QList<QByteArray>& value)
{
    Json arr = Json::array();
    for (const QByteArray& b : value)
        arr.push_back(dataJson(b));
    QMutexLocker lock(&m_mutex);
    m_store->root[key8(key)] = std::move(arr);
    save();
}

void Settings::setDataDictionary(const QString& key, const QMap<QString, QByteArray>& value)
{
    Json obj = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it)
        obj[it.key().toStdString()] = dataJson(it.value());
    QMutexLocker lock(&m_mutex);
    m_store->root[key8(key)] = std::move(obj);
    save();
}

bool Settings::setValue(const QString& key, const QVariant& value)
{
    // Converted first, so a refused value leaves the key's old value in place. setNumber()
    // differs: it removes the key when given a non-finite number.
    auto j = fromVariant(value);
    if (!j)
        return false;
    QMutexLocker lock(&m_mutex);
    m_store->root[key8(key)] = std::move(*j);
    save();
    return true;
}

} // namespace davu
