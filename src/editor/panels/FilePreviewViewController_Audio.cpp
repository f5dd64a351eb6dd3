// The preview of a sound file: the voice-note player's controls under a
// microphone tile, once the file's length is known.
#include "editor/panels/FilePreviewViewController.h"

#include "design/DSIconTile.h"
#include "design/DSFont.h"
#include "design/DSPalette.h"
#include "editor/sheets/VoiceNoteMath.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/core/Dispatch.h"
#include "strings/Strings.h"

#include <QVBoxLayout>

namespace davu {

namespace {
constexpr int audioControlsWidth = 440;
} // namespace

QWidget* FilePreviewViewController::makeAudioPreview()
{
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addStretch(1);
    layout->addWidget(new DSIconTile(QStringLiteral("voice"), DSPalette::accentSoft(), 72), 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Reading the container's header can touch the disk for a while.
    QPointer<QWidget> weak(column);
    Dispatch::async(
        this, [path = m_filePath] { return AudioDecoder::probeDuration(path); },
        [this, weak](std::optional<double> seconds) {
            if (weak)
                showAudio(seconds, weak);
            m_previewReady = true;
        });
    return column;
}

void FilePreviewViewController::showAudio(std::optional<double> seconds, QWidget* column)
{
    auto* layout = static_cast<QVBoxLayout*>(column->layout());
    int at = layout->count() - 1; // before the closing stretch
    if (!seconds) {
        // Nothing to play: say so, and no player (so no timer) at all.
        m_audioNote = makeTextLabel(Strings::audioPlayFailed(), 12, QFont::Normal, DSPalette::textSecondary());
        layout->insertWidget(at, m_audioNote, 0, Qt::AlignHCenter);
        return;
    }
    auto* length = makeTextLabel(VoiceNoteMath::formatDuration(*seconds), 12, QFont::DemiBold, DSPalette::textSecondary());
    length->setFont(DSFont::monospacedDigit(12, QFont::DemiBold));
    layout->insertWidget(at++, length, 0, Qt::AlignHCenter);
    // The player lives as long as its controls: both go with the column.
    auto* player = new AudioPlayerViewController(m_filePath, std::nullopt, *seconds, column, makePlayback);
    player->view();
    DSStackView* controls = player->body();
    controls->setFixedWidth(audioControlsWidth);
    layout->insertWidget(at, controls, 0, Qt::AlignHCenter);
    m_audioPlayer = player;
}

void FilePreviewViewController::finish(int response)
{
    DSSheetController::finish(response);
    if (m_audioPlayer)
        m_audioPlayer->finish(responseCancel);
}

} // namespace davu
