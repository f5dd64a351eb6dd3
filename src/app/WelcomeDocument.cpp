/*
 * Builds a one-page PDF in memory and writes it once into a given folder. Seeding looks first at a
 * stored flag and then at the target path, and asks for the PDF bytes only when neither stops it.
 * A painter makes those bytes by walking a constant table of sections down an A4 page. The flag is
 * set last, so a user who deletes the file later does not get it back on the next launch.
 */
#include "app/WelcomeDocument.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace davu::WelcomeDocument {
namespace {

struct Section {
    const char* title;
    const char* body;
};

// Document content, not interface text: it is written once into a PDF.
constexpr Section sections[] = {
    {"Read", "Scroll vertically, horizontally or as a book, pick a light, sepia or dark page, zoom, "
             "and find your way with thumbnails, the outline and search."},
    {"Annotate", "Draw, highlight, add shapes, text boxes, notes, stamps, stickers, images, signatures, "
                 "links, measurements, voice notes, attachments and charts. They are saved into the PDF as "
                 "standard annotations that other readers show, and stay editable here."},
    {"Edit pages", "Change the text and images of a page in place, also on scanned pages, and insert, "
                   "rotate, reorder, extract and export pages."},
    {"Tools", "Merge, split, compress, convert, watermark, number pages, protect with a password and more."},
};

// Lays the page out from top to bottom with y as the running position. A heading starts at y, its
// text 32 units lower, and the next heading 30 units below the end of that text: with a text 48
// units high, the first heading is at 196, its text at 228 and the second heading at 306.
void drawPage(QPainter& painter, const QRectF& page)
{
    const QColor accent(0x2F, 0x6F, 0xEB);
    painter.fillRect(QRectF(page.left(), page.top(), page.width(), 150), accent);
    QFont title(QStringLiteral("Nimbus Sans"));
    title.setPixelSize(34);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(page.left() + 56, page.top() + 48, page.width() - 112, 50), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Welcome to Davu ROR"));
    QFont subtitle = title;
    subtitle.setBold(false);
    subtitle.setPixelSize(15);
    painter.setFont(subtitle);
    painter.drawText(QRectF(page.left() + 56, page.top() + 98, page.width() - 112, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("A PDF reader and editor for your desktop"));

    qreal y = page.top() + 196;
    for (const Section& section : sections) {
        QFont heading = subtitle;
        heading.setBold(true);
        heading.setPixelSize(18);
        painter.setFont(heading);
        painter.setPen(accent);
        painter.drawText(QRectF(page.left() + 56, y, page.width() - 112, 26), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromUtf8(section.title));
        y += 32;
        QFont body = subtitle;
        body.setPixelSize(13);
        painter.setFont(body);
        painter.setPen(QColor(0x22, 0x26, 0x2E));
        const QRectF box(page.left() + 56, y, page.width() - 112, 200);
        // Measured with the font set just above, so the font must be set first. The box height of
        // 200 is only room to wrap in; the height really used moves y on.
        const QRectF used = painter.boundingRect(box, Qt::TextWordWrap, QString::fromUtf8(section.body));
        painter.drawText(box, Qt::TextWordWrap, QString::fromUtf8(section.body));
        y += used.height() + 30;
    }
}

} // namespace

QByteArray pdfData()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(72); // one painter unit = one point
    writer.setCreator(QStringLiteral("Davu ROR"));
    writer.setTitle(QStringLiteral("Welcome to Davu ROR"));
    QPainter painter(&writer);
    painter.setRenderHint(QPainter::Antialiasing);
    // A4 is 210 by 297 mm, which at 72 units to the inch rounds to 595 by 842. With zero margins
    // this rectangle covers the sheet from its corner.
    drawPage(painter, QRectF(0, 0, 595, 842));
    // Ending the painter writes the closing part of the PDF into the buffer, so it must come
    // before bytes is returned.
    painter.end();
    return bytes;
}

void seed(const QString& folder)
{
    Settings& settings = Settings::shared();
    if (settings.boolean(QString::fromLatin1(seededKey)).value_or(false))
        return;
    const QString target = QDir(folder).filePath(QString::fromLatin1(fileName));
    // exists() follows links and is false for a dangling one, so the link is tested separately.
    // Either way the name counts as taken: nothing is written and the flag is still set.
    if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) {
        const QByteArray bytes = pdfData();
        QFile file(target);
        const bool ok = !bytes.isEmpty() && QDir().mkpath(folder)
            && file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size();
        if (!ok) {
            // Taken before close() and remove(), which can reset the error text. If the open
            // itself failed, for example because the name was taken in the meantime, the file is
            // not open and is left alone.
            const QString reason = file.errorString();
            if (file.isOpen()) {
                file.close();
                file.remove();
            }
            davuLog("[Welcome]", "Could not copy the welcome file: %s", qPrintable(reason));
            return;
        }
    }
    settings.setBoolean(QString::fromLatin1(seededKey), true);
}

} // namespace davu::WelcomeDocument
