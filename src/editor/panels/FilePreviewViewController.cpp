/*
 * Builds the body of a sheet that shows one file without opening it in the editor. The constructor
 * settles the kind of preview; buildBody lays out the description, the two buttons and the frame
 * that makePreview fills. A PDF page or picture starts as the file's icon and is replaced once
 * renderPreview, run off the UI thread, hands back an image. That worker gets copies of the path,
 * kind and size and touches no member; the label and m_previewReady are written on the UI thread.
 */
#include "editor/panels/FilePreviewViewController.h"

#include "design/DSButton.h"
#include "design/DSFont.h"
#include "design/DSPalette.h"
#include "design/Theme.h"
#include "editor/sheets/SlimScrollBarStyle.h"
#include "platform/core/Dispatch.h"
#include "platform/image/ImageDecode.h"
#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"
#include "strings/ByteCountText.h"
#include "strings/Strings.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QMimeDatabase>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace davu {

namespace {
constexpr int previewHeight = 430;
constexpr qint64 textPreviewBytes = 256 * 1024;
} // namespace

// The kind is worked out once, here, which may read part of the file; makePreview goes by the
// stored value even if the file changes later.
FilePreviewViewController::FilePreviewViewController(const QString& filePath, const QString& displayName,
                                                     std::optional<int> pageIndex, QObject* parent)
    : DSSheetController(displayName, std::nullopt, QStringLiteral("attach"), 780, true, parent),
      m_filePath(filePath), m_displayName(displayName), m_pageIndex(pageIndex), m_kind(previewKind(filePath))
{
}

FilePreviewViewController::PreviewKind FilePreviewViewController::previewKind(const QString& filePath)
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(filePath);
    if (type.inherits(QStringLiteral("application/pdf")))
        return PreviewKind::pdf;
    // Tested before text/plain: SVG descends from it through XML and would otherwise show as
    // source text.
    if (type.name().startsWith(QLatin1String("image/")))
        return PreviewKind::image;
    // Playlists are text; every other sound file gets the player.
    if (type.inherits(QStringLiteral("text/plain")))
        return PreviewKind::text;
    if (type.name().startsWith(QLatin1String("audio/")))
        return PreviewKind::audio;
    return PreviewKind::other;
}

QString FilePreviewViewController::infoLine(const QString& filePath, std::optional<int> pageIndex)
{
    QStringList parts;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(filePath, QMimeDatabase::MatchExtension);
    // An unknown extension gives the default type, whose generic description would tell the user
    // nothing, so that part is left out.
    if (type.isValid() && !type.isDefault() && !type.comment().isEmpty())
        parts << type.comment();
    const QFileInfo info(filePath);
    if (info.exists() && info.isFile())
        parts << byteCountText(info.size());
    // Page indexes count from zero and the text from one: index 2 is shown as page 3.
    if (pageIndex)
        parts << Strings::format(Strings::filePreviewOnPageFormat(), *pageIndex + 1);
    return parts.join(QStringLiteral(" · "));
}

// Decides whether openExternally passes on the file itself or its folder. One hit is enough for
// false: the executable permission, the desktop suffix in any letter case, or a listed type or one
// derived from it.
bool FilePreviewViewController::isSafeToOpenExternally(const QString& filePath)
{
    const QFileInfo info(filePath);
    if (info.isExecutable() || info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0)
        return false;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(filePath);
    for (const char* runnable : {"application/x-executable", "application/x-sharedlib", "application/x-shellscript",
                                 "application/x-desktop", "application/x-msdownload", "application/x-ms-dos-executable",
                                 "application/vnd.microsoft.portable-executable", "application/x-perl",
                                 "text/x-python", "application/x-java-archive", "application/vnd.appimage"}) {
        if (type.inherits(QString::fromLatin1(runnable)))
            return false;
    }
    return true;
}

void FilePreviewViewController::openExternally()
{
    const QString target = isSafeToOpenExternally(m_filePath) ? m_filePath : QFileInfo(m_filePath).absolutePath();
    const QUrl url = QUrl::fromLocalFile(target);
    if (openURL)
        openURL(url);
    else
        QDesktopServices::openUrl(url);
}

bool FilePreviewViewController::copyTo(const QString& target) const
{
    // Must come before the removal: with the source as target, remove would delete the very file
    // to be copied.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(m_filePath).absoluteFilePath())
        return true;
    // QFile::copy does not overwrite an existing file, so the target has to go first. The result
    // of remove is not needed: it is false when nothing was there, and a target that stays makes
    // the copy fail.
    QFile::remove(target);
    return QFile::copy(m_filePath, target);
}

void FilePreviewViewController::saveCopy()
{
    QString target;
    if (askSavePath) {
        target = askSavePath(m_displayName);
    } else {
        if (!view() || !view()->window())
            return;
        target = QFileDialog::getSaveFileName(view()->window(), QString(), m_displayName);
    }
    if (!target.isEmpty())
        copyTo(target);
}

// Called from a worker thread by makePreview, hence static and working on its arguments alone; a
// null image tells the caller to keep the icon.
QImage FilePreviewViewController::renderPreview(const QString& filePath, PreviewKind kind, const QSize& pixels)
{
    if (kind == PreviewKind::pdf) {
        auto document = PdfDocument::openFile(filePath);
        if (!document.ok() || document.value().pageCount() < 1)
            return QImage();
        const PdfPage page = document.value().page(0);
        const QSizeF display = page.displaySize();
        if (display.isEmpty())
            return QImage();
        // Fitted to the page's own shape, so only the page shows and its edge is drawn.
        const QSize fitted = display.scaled(QSizeF(pixels), Qt::KeepAspectRatio).toSize().expandedTo(QSize(1, 1));
        // A 612 x 792 page in 688 x 378 pixels is scaled by 378 / 792 to 292 x 378. A very thin
        // page could round to a width of 0, so each side is kept at 1 or more.
        auto image = page.thumbnail(fitted);
        if (!image.ok())
            return QImage();
        QImage shown = image.value().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A white page on the white frame needs its edge drawn.
        QPainter edge(&shown);
        edge.setPen(QColor(0, 0, 0, 60));
        // A one-pixel pen covers one column and one row more than the rectangle's size, so 292 x
        // 378 is reduced to 291 x 377 to keep the right and bottom lines inside the image.
        edge.drawRect(shown.rect().adjusted(0, 0, -1, -1));
        return shown;
    }
    if (kind == PreviewKind::image) {
        const QImage image =
            ImageDecode::readFile(filePath, {.maxPixelSize = std::max(pixels.width(), pixels.height())});
        if (image.isNull())
            return image;
        // boundedTo keeps a small picture from being enlarged: 100 x 80 stays as it is, while 688
        // x 516 is fitted into 688 x 378 as 504 x 378.
        return image.scaled(image.size().boundedTo(pixels), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return QImage();
}

QWidget* FilePreviewViewController::makePreview()
{
    if (m_kind == PreviewKind::audio)
        return makeAudioPreview();
    if (m_kind == PreviewKind::text) {
        QFile file(m_filePath);
        // A text file that cannot be opened falls through to the icon label below.
        if (file.open(QIODevice::ReadOnly)) {
            auto* text = new QPlainTextEdit;
            text->setObjectName(QStringLiteral("previewText"));
            text->setReadOnly(true);
            text->setFrameShape(QFrame::NoFrame);
            QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            fixed.setPointSizeF(10.5);
            text->setFont(fixed);
            // A character cut in half at the limit, like other invalid UTF-8, turns into a
            // replacement character rather than an error.
            text->setPlainText(QString::fromUtf8(file.read(textPreviewBytes)));
            ThemeCenter::shared().registerView(text, QStringLiteral("bg"), [](QWidget* v) {
                v->setStyleSheet(QStringLiteral("#previewText { background: transparent; color: %1; }")
                                     .arg(resolvedCGColor(v, DSPalette::textPrimary()).name())
                                 + slimScrollBarStyle(v));
            });
            return text;
        }
    }
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    m_previewLabel = label;
    // The file's icon until (or unless) a picture of its content is ready.
    const QIcon icon = QFileIconProvider().icon(QFileInfo(m_filePath));
    label->setPixmap(icon.pixmap(96, 96));
    if (m_kind != PreviewKind::pdf && m_kind != PreviewKind::image)
        return label;
    const qreal dpr = label->devicePixelRatioF();
    // 780 - 40 - 32 - 20 leaves 688 and 430 - 32 - 20 leaves 378; the 32 and 20 are both sides of
    // the 16 and 10 margins in buildBody, so the two places must change together. At a device
    // pixel ratio of 2 the render asks for 1376 x 756.
    const QSize pixels = QSize(780 - 40 - 32 - 20, previewHeight - 32 - 20) * dpr;
    QPointer<QLabel> weak(label);
    QPointer<FilePreviewViewController> self(this);
    const QString path = m_filePath;
    const PreviewKind kind = m_kind;
    // Decoding and rendering can take a while: off the UI thread.
    Dispatch::render([weak, self, path, kind, pixels, dpr] {
        QImage image = renderPreview(path, kind, pixels);
        // Widgets and pixmaps belong to the UI thread, so the result is queued to qApp, which
        // lives there, and not to the label or controller, which may be gone by then.
        QMetaObject::invokeMethod(
            qApp,
            [weak, self, image = std::move(image), dpr]() mutable {
                if (!weak || !self)
                    return;
                if (!image.isNull()) {
                    // Marks the extra pixels as density: 1376 x 756 at ratio 2 takes up 688 x 378
                    // on screen.
                    image.setDevicePixelRatio(dpr);
                    weak->setPixmap(QPixmap::fromImage(image));
                }
                // Set after a failed load too, when the icon remains: ready means the attempt has
                // ended.
                self->m_previewReady = true;
            },
            Qt::QueuedConnection);
    });
    return label;
}

void FilePreviewViewController::buildBody(DSStackView* body)
{
    QPointer<FilePreviewViewController> self(this);
    auto* top = new DSStackView(DSStackView::Orientation::horizontal);
    top->setSpacing(8);
    auto* info = new DSLabel(infoLine(m_filePath, m_pageIndex));
    info->setFont(DSFont::system(12));
    info->setTextColor(DSPalette::textSecondary());
    // The label keeps its whole text unless the buttons need the room.
    info->setCompressible(true);
    info->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    top->addArrangedSubview(info);
    // A member, not a layout stretch: the stack places members by index.
    auto* spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    top->addArrangedSubview(spacer);
    top->addArrangedSubview(new DSButton(Strings::filePreviewOpenExternal(), QStringLiteral("ui-export"),
                                         DSButton::Style::outline, false,
                                         [self] {
                                             if (self)
                                                 self->openExternally();
                                         },
                                         30));
    top->addArrangedSubview(new DSButton(Strings::filePreviewSaveCopy(), QStringLiteral("ui-download"),
                                         DSButton::Style::outline, false,
                                         [self] {
                                             if (self)
                                                 self->saveCopy();
                                         },
                                         30));
    body->addSpanningArrangedSubview(top);

    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("previewArea"));
    area->setFixedHeight(previewHeight);
    // The style sheet on the area also styles the frame inside it, found by its object name;
    // renaming either object loses its colours and corners.
    ThemeCenter::shared().registerView(area, QStringLiteral("bg"), [](QWidget* v) {
        v->setStyleSheet(
            QStringLiteral("#previewArea { background: %1; border-radius: 12px; }"
                           "#previewFrame { background: %2; border: 1px solid %3; border-radius: 10px; }")
                .arg(resolvedCGColor(v, DSPalette::canvas()).name(), resolvedCGColor(v, DSPalette::surface()).name(),
                     resolvedCGColor(v, DSPalette::border()).name()));
    });
    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("previewFrame"));
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(10, 10, 10, 10);
    inner->addWidget(makePreview());
    outer->addWidget(frame);
    body->addSpanningArrangedSubview(area);
}

} // namespace davu
