// The file preview sheet for a PDF, a picture, a text file, a recording (and
// one that cannot be played) and a file of unknown type; light and dark.
#include "EditorGalleryLook.h"

#include "editor/panels/FilePreviewViewController.h"
#include "platform/audio/AacFileWriter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

using namespace davu;

namespace {

// The coordinates are the writer's device units, 1200 to the inch by default, so the left edge at
// 600 is half an inch. The 30 body lines start at 2200 and step by 300: the last one starts at
// 10900 and ends at 11200, which leaves the blue block at 11800 clear of the text.
QString previewGalleryPdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Declared after the writer, so it is destroyed first; that ends the painting and completes
    // the file before the caller gets the path.
    QPainter painter(&writer);
    QFont title = painter.font();
    title.setPointSize(28);
    painter.setFont(title);
    painter.drawText(QRect(600, 600, 8000, 1200), QStringLiteral("Site survey"));
    QFont body = painter.font();
    body.setPointSize(11);
    painter.setFont(body);
    for (int line = 0; line < 30; ++line)
        painter.drawText(QRect(600, 2200 + line * 300, 8000, 300),
                         QStringLiteral("Measured wall %1: 4.%2 m, plaster in good repair.").arg(line + 1).arg(line % 10));
    painter.fillRect(QRect(600, 11800, 3000, 1800), QColor(45, 91, 255));
    return path;
}

QString previewGalleryPicture(const QString& path)
{
    QImage image(1200, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 800);
    sky.setColorAt(0, QColor(120, 170, 230));
    sky.setColorAt(1, QColor(240, 220, 180));
    // A new QImage holds undefined pixels; this fill covers the whole picture, so none of them
    // show.
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(60, 120, 70));
    painter.setPen(Qt::NoPen);
    // Centre and radii: the top of this hill is at 900 - 400 = 500 and the rest runs off the
    // bottom edge at 800. The second one peaks at 570.
    painter.drawEllipse(QPoint(300, 900), 700, 400);
    painter.drawEllipse(QPoint(1000, 950), 600, 380);
    painter.end();
    image.save(path);
    return path;
}

// Returns the path even when the file cannot be opened; the preview is then given a path with
// nothing written to it.
QString previewGalleryWrite(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Goes through create, append and finish in that order. If the writer cannot be made, the path
// comes back with no recording behind it.
QString previewGalleryTone(const QString& path)
{
    auto writer = AacFileWriter::create(path, {44100, 1});
    if (!writer.ok())
        return path;
    // Multiplies before dividing, so the integer arithmetic loses nothing: 44100 * 83 / 10 =
    // 366030 samples, which is 8.3 seconds.
    std::vector<int16_t> samples(44100 * 83 / 10);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(6000 * std::sin(2 * M_PI * 330 * double(i) / 44100));
    (void)writer.value()->append(samples.data(), qsizetype(samples.size()));
    (void)writer.value()->finish();
    return path;
}

void previewGalleryShoot(const QString& path, const QString& shownName, std::optional<int> page, const QString& name,
                         const QDir& out)
{
    FilePreviewViewController sheet(path, shownName, page);
    QWidget* view = sheet.view();
    QElapsedTimer waited;
    waited.start();
    // A preview may become ready only after the event loop has run, so each round gives it one
    // turn. Text and unknown files are not waited for. After ten seconds the shot is taken in
    // whatever state the sheet has reached, so a recording that never gets ready cannot hang the
    // gallery.
    while (!sheet.previewReady() && sheet.kind() != FilePreviewViewController::PreviewKind::text
           && sheet.kind() != FilePreviewViewController::PreviewKind::other && waited.elapsed() < 10000)
        gallery::settleEditorGallery(1);
    view->resize(view->sizeHint().expandedTo(QSize(int(sheet.sheetWidth()), 200)));
    gallery::shootLightAndDark(view, name, out);
}

} // namespace

DAVU_GALLERY(FilePreview)
{
    // Outlives the sheets, which are gone when each shoot call returns; the folder and its sample
    // files are removed at the end.
    QTemporaryDir dir;
    const QString at = dir.path() + QLatin1Char('/');
    previewGalleryShoot(previewGalleryPdf(at + "survey.pdf"), "Site survey.pdf", 0, "file-preview-pdf", out);
    previewGalleryShoot(previewGalleryPicture(at + "hills.png"), "Hills.png", 2, "file-preview-image", out);
    QByteArray text;
    for (int line = 1; line <= 40; ++line)
        text += "Line " + QByteArray::number(line) + ": the quick brown fox jumps over the lazy dog.\n";
    previewGalleryShoot(previewGalleryWrite(at + "notes.txt", text), "Meeting notes.txt", std::nullopt,
                        "file-preview-text", out);
    previewGalleryShoot(previewGalleryTone(at + "memo.m4a"), "Voice memo.m4a", 1, "file-preview-audio", out);
    // The length of 19 is given because the data starts with zero bytes, where a plain C string
    // would end. The literal is split in two because the f that follows is a hex digit and would
    // be read as part of the \x18 escape.
    previewGalleryShoot(previewGalleryWrite(at + "broken.m4a", QByteArray("\0\0\0\x18" "ftypM4A garbage", 19)),
                        "Damaged memo.m4a", 1, "file-preview-audio-unplayable", out);
    // Starts with a zero byte as well, so its length of 6 must be passed too.
    previewGalleryShoot(previewGalleryWrite(at + "archive.bin", QByteArray("\x00\x01\x02\xff\xfe\x10", 6)),
                        "Survey data.bin", std::nullopt, "file-preview-other", out);
}
