#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

namespace davu {

// The user's settings: a typed key/value store kept in one JSON file under the
// XDG config folder. Values keep their type (integer, real, boolean, string,
// data, array, dictionary) so readers can tell "absent" from "wrong type".
// Every change is visible at once and written to disk atomically.
// All members are thread-safe; writes normally happen on the UI thread.
class Settings {
public:
    // The process-wide store, loaded from disk on first use.
    static Settings& shared();

    // Loads the store again from the current XDG_CONFIG_HOME. Tests call this
    // (through TempEnvironment) so that each test starts from its own folder.
    static void resetForTesting();

    // The settings file this store reads and writes.
    QString filePath() const;

    bool contains(const QString& key) const;
    void remove(const QString& key);

    // Typed reads: none when the key is absent or holds another type.
    // Integers are numbers too; booleans are neither. Non-finite numbers are absent.
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> number(const QString& key) const;
    std::optional<bool> boolean(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;
    // A member of the wrong type makes the whole array or dictionary absent.
    std::optional<QStringList> stringArray(const QString& key) const;
    std::optional<QList<QByteArray>> dataArray(const QString& key) const;
    std::optional<QMap<QString, QByteArray>> dataDictionary(const QString& key) const;

    // Generic read: qint64, double, bool, QString, QByteArray, QVariantList or
    // QVariantMap (nested members converted the same way).
    std::optional<QVariant> value(const QString& key) const;

    void setInteger(const QString& key, qint64 value);
    // A non-finite number cannot be stored: the key is removed instead.
    void setNumber(const QString& key, double value);
    void setBoolean(const QString& key, bool value);
    void setString(const QString& key, const QString& value);
    void setData(const QString& key, const QByteArray& value);
    void setStringArray(const QString& key, const QStringList& value);
    void setDataArray(const QString& key, const QList<QByteArray>& value);
    void setDataDictionary(const QString& key, const QMap<QString, QByteArray>& value);
    // Stores any value that value() can return (integers of any width, reals,
    // booleans, strings, byte arrays, string lists, variant lists and maps).
    // Returns false, storing nothing, for a type the file cannot hold.
    bool setValue(const QString& key, const QVariant& value);

    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;
    ~Settings();

private:
    struct Store;
    explicit Settings(QString filePath);
    static QString defaultFilePath();

    // Both run with m_mutex held.
    void load();
    void save();

    QString m_filePath;
    mutable QMutex m_mutex;
    std::unique_ptr<Store> m_store;
    bool m_canWrite = true;
};

} // namespace davu
