#pragma once

// A long document of mixed text and images made from files found on this
// machine, built at benchmark time (it is large, and never committed):
// text pages from the PDFs under /usr/share/doc, image pages from the
// pictures under /usr/share, interleaved with `qpdf --empty --pages`.

#include "platform/pdf/PdfDocument.h"
#include "platform/pdf/PdfPage.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace davu::bench {

inline QStringList filesUnder(const QString& root, const QStringList& patterns, qint64 minBytes)
{
    QStringList found;
    QDirIterator it(root, patterns, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).size() >= minBytes)
            found << path;
    }
    found.sort();
    return found;
}

// `imagePages` scan-like pages (1240 x 1754 pixels, A4 at 150 dpi), each a
// real picture placed, cropped and tinted its own way, stored as JPEG.
inline bool writeImagePages(const QString& path, const QStringList& pictures, int imagePages)
{
    PdfDocument doc = PdfDocument::create();
    for (int i = 0; i < imagePages; ++i) {
        const QImage source(pictures[i % pictures.size()]);
        if (source.isNull())
            continue;
        QImage page(1240, 1754, QImage::Format_RGB32);
        page.fill(QColor::fromHsv((i * 37) % 360, 20, 250));
        QPainter p(&page);
        const QRect target(60 + (i % 7) * 10, 80 + (i % 5) * 12, 1100, 1500 - (i % 9) * 40);
        p.drawImage(target, source, source.rect().adjusted(i % 11, i % 13, -(i % 17), -(i % 19)));
        p.end();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        page.save(&buffer, "JPEG", 80);
        if (!doc.insertImagePage(jpeg, QSizeF(595, 842), doc.pageCount()).ok())
            return false;
    }
    return doc.pageCount() > 0 && doc.writeToFile(path).ok();
}

// Returns the path of the document, or an empty string when this machine
// lacks what it takes (qpdf, PDFs or pictures to build from).
inline QString buildRealDocument(const QString& dir, int pages)
{
    const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
    const QStringList pdfs = filesUnder(QStringLiteral("/usr/share/doc"), {QStringLiteral("*.pdf")}, 20 * 1024);
    const QStringList pictures = filesUnder(
        QStringLiteral("/usr/share"), {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
        40 * 1024);
    if (qpdf.isEmpty() || pdfs.isEmpty() || pictures.isEmpty())
        return {};
    const QString images = dir + QStringLiteral("/images.pdf");
    const int imagePages = 300;
    if (!writeImagePages(images, pictures, imagePages))
        return {};

    // Each text document whole, then ten image pages, round and round.
    QStringList args{QStringLiteral("--empty"), QStringLiteral("--pages")};
    int total = 0, nextImage = 1, nextPdf = 0;
    while (total < pages) {
        const QString pdf = pdfs[nextPdf++ % pdfs.size()];
        QProcess count;
        count.start(qpdf, {QStringLiteral("--show-npages"), pdf});
        count.waitForFinished(60000);
        const int n = std::min(count.readAllStandardOutput().trimmed().toInt(), pages - total);
        if (n > 0) {
            args << pdf << QStringLiteral("1-%1").arg(n);
            total += n;
        }
        const int k = std::min(10, pages - total);
        if (k > 0) {
            const int first = (nextImage - 1) % imagePages + 1;
            const int last = std::min(imagePages, first + k - 1);
            args << images << QStringLiteral("%1-%2").arg(first).arg(last);
            total += last - first + 1;
            nextImage = last + 1;
        }
    }
    const QString out = dir + QStringLiteral("/real-%1.pdf").arg(pages);
    args << QStringLiteral("--") << out;
    QProcess merge;
    merge.start(qpdf, args);
    if (!merge.waitForFinished(600000) || merge.exitStatus() != QProcess::NormalExit || merge.exitCode() > 3)
        return {};
    return out;
}

} // namespace davu::bench
