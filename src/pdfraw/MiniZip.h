#pragma once

#include "platform/core/Result.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

namespace davu {

// Writes ZIP archives whose entries are stored uncompressed. No reader, no
// compression, no encryption, no ZIP64.
class MiniZip {
public:
    struct Entry {
        QString path; // name inside the archive; folders separated by "/"
        QByteArray data;
    };

    // The archive bytes; fails when a name, a size, an offset or the entry
    // count does not fit the format's 16- and 32-bit fields.
    static Result<QByteArray, QString> archive(const std::vector<Entry>& entries);
    // Builds the archive and writes it to the file, replacing it only once
    // the new bytes are complete on disk.
    static Status<QString> write(const std::vector<Entry>& entries, const QString& destination);
};

uint32_t crc32(const QByteArray& data);
void appendUInt16LE(uint32_t value, QByteArray& out);
void appendUInt32LE(uint32_t value, QByteArray& out);

} // namespace davu
