#pragma once

#include <QString>
#include <optional>

namespace davu {

// Voice-note recordings under Documents/PDFAnnotationAudio.
class AudioStorageService {
public:
    static constexpr const char* folderName = "PDFAnnotationAudio";
    QString storageDirectory() const;
    // Moves a finished recording into the folder under fileName (replacing one of that
    // name). Returns the name, or none when the name is not a bare file name or the move fails.
    std::optional<QString> storeRecording(const QString& recordingPath, const QString& fileName);
    std::optional<QString> pathForName(const QString& fileName) const;
};

} // namespace davu
