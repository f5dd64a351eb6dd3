#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace davu {

// Copies of attached files under Documents/PDFAnnotationFiles, named by a new UUID
// and the source's extension.
class AttachmentStorageService {
public:
    static constexpr const char* folderName = "PDFAnnotationFiles";
    QString storageDirectory() const;
    QString storedFileName(const QString& sourceFileName) const;
    // The stored name and the copy's size in bytes (0 when it cannot be read); none when
    // the copy fails. The source stays where it is.
    std::optional<std::pair<QString, qint64>> importFile(const QString& sourcePath, const QString& sourceFileName);
    std::optional<QString> pathForName(const QString& fileName) const;
};

} // namespace davu
