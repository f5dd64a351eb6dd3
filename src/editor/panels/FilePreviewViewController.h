#pragma once
// Previews a file that is not opened in the editor (an attachment, a library
// file): the first page of a PDF, a picture, the start of a text file, a
// player for a recording, or the file's icon; with a one-line description, and buttons that hand the
// file to another application or save a copy of it elsewhere.
#include "design/DSSheetController.h"
#include "editor/sheets/AudioPlayerViewController.h"

#include <QImage>
#include <QPointer>
#include <functional>
#include <optional>

class QLabel;

namespace davu {

class FilePreviewViewController : public DSSheetController {
public:
    enum class PreviewKind { pdf, image, text, audio, other };

    FilePreviewViewController(const QString& filePath, const QString& displayName,
                              std::optional<int> pageIndex = std::nullopt, QObject* parent = nullptr);

    // What the preview area shows for the file, by its content type.
    static PreviewKind previewKind(const QString& filePath);
    // Type description · size · "attached on page N"; the parts that are known.
    static QString infoLine(const QString& filePath, std::optional<int> pageIndex);
    // Programs, scripts and desktop launchers are never handed to the desktop:
    // a file that came out of a PDF must not run.
    static bool isSafeToOpenExternally(const QString& filePath);

    QString filePath() const { return m_filePath; }
    QString displayName() const { return m_displayName; }
    PreviewKind kind() const { return m_kind; }

    // Opens the file in its default application; an unsafe file opens its folder instead.
    void openExternally();
    // Asks for a place and copies the file there, replacing what is there.
    void saveCopy();
    // Replaces target by a copy of the file; false when the copy failed.
    bool copyTo(const QString& target) const;

    // Test seams: what the desktop is asked to open, and the save panel.
    std::function<bool(const QUrl&)> openURL;
    std::function<QString(const QString& proposedName)> askSavePath;
    // What plays a recording; set before the body is built (tests play nothing aloud).
    AudioPlayerViewController::PlaybackFactory makePlayback;

    void buildBody(DSStackView* body) override;
    // Also stops a recording that is playing.
    void finish(int response) override;

    // The picture shown for a PDF (its first page), an image or any other
    // file (its icon); none for text. previewReady turns true once a page or
    // picture load has ended.
    QLabel* previewLabel() const { return m_previewLabel; }
    bool previewReady() const { return m_previewReady; }
    // For a recording: the player, once its length is known; none before and
    // when the file cannot be played, which audioNote then says.
    AudioPlayerViewController* audioPlayer() const { return m_audioPlayer.data(); }
    DSLabel* audioNote() const { return m_audioNote.data(); }
    // The first page or the picture within pixels; null when it cannot be read.
    static QImage renderPreview(const QString& filePath, PreviewKind kind, const QSize& pixels);

private:
    QWidget* makePreview();
    QWidget* makeAudioPreview();
    void showAudio(std::optional<double> seconds, QWidget* column);

    QString m_filePath;
    QString m_displayName;
    std::optional<int> m_pageIndex;
    PreviewKind m_kind;
    QLabel* m_previewLabel = nullptr;
    bool m_previewReady = false;
    QPointer<AudioPlayerViewController> m_audioPlayer;
    QPointer<DSLabel> m_audioNote;
};

} // namespace davu
