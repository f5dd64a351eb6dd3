#pragma once
// rich-co.pdf protected by qpdf with its metadata stored in clear
// (/EncryptMetadata false, qpdf's --cleartext-metadata), under AES-128 and
// AES-256; user password "user", owner "owner". Its XMP packet (1,162
// bytes, dc:title "Rich Title") is plain XML in the file, which every write
// must leave readable. The files lie in tests/support/protected/. And the
// XMP of a file as qpdf reads it, to judge what we write by another
// program's reading rather than our own.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <optional>

namespace davu::test {

struct ClearMetadataFixture {
    const char* name;
    const char* file; // in tests/support/protected/
};

inline const ClearMetadataFixture clearMetadataFixtures[] = {
    {"AES-128, metadata in clear", "rich-co-aes128-cleartext-metadata.pdf"},
    {"AES-256, metadata in clear", "rich-co-aes256-cleartext-metadata.pdf"},
};

inline const QString clearMetadataPassword = QStringLiteral("user");

// The packet of the catalog's /Metadata as qpdf decodes it, opened with
// `password`; nothing when qpdf fails or the catalog has none.
inline std::optional<QByteArray> xmpAsQpdfReads(const QString& path, const QString& password = {})
{
    QStringList args{QStringLiteral("--json"), QStringLiteral("--json-key=qpdf"),
                     QStringLiteral("--json-stream-data=inline")};
    if (!password.isEmpty())
        args << QStringLiteral("--password=") + password;
    // Its warnings kept apart from the JSON.
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), args << path);
    if (!qpdf.waitForFinished(-1) || qpdf.exitStatus() != QProcess::NormalExit
        || (qpdf.exitCode() != 0 && qpdf.exitCode() != 3)) // 3: warnings
        return std::nullopt;
    const QJsonObject objects = QJsonDocument::fromJson(qpdf.readAllStandardOutput())
                                    .object()
                                    .value(QLatin1String("qpdf"))
                                    .toArray()
                                    .at(1)
                                    .toObject();
    const auto value = [&](const QString& key) {
        return objects.value(key).toObject().value(QLatin1String("value")).toObject();
    };
    const QString root = value(QStringLiteral("trailer")).value(QLatin1String("/Root")).toString();
    const QString metadata = value(QStringLiteral("obj:") + root).value(QLatin1String("/Metadata")).toString();
    const QJsonObject stream =
        objects.value(QStringLiteral("obj:") + metadata).toObject().value(QLatin1String("stream")).toObject();
    if (metadata.isEmpty() || !stream.contains(QLatin1String("data")))
        return std::nullopt;
    return QByteArray::fromBase64(stream.value(QLatin1String("data")).toString().toLatin1());
}

} // namespace davu::test
