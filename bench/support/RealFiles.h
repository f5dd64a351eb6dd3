#pragma once
// Real documents for the tool rows, each made by another program, found or
// made when the benchmark runs (they are large: never committed):
// - the R manuals, typeset by pdfTeX (Debian's r-doc-pdf, which
//   tools/run-bench.sh installs): the 2,415-page reference manual and seven
//   books of 41 to 236 pages;
// - manual pages typeset by groff and turned into PDF by Ghostscript;
// - scans: pages of a manual rendered by Ghostscript to grey JPEG at 200 dpi
//   and packed into a PDF by img2pdf, as a scanner's software does.
#include "support/WholeProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace davu::bench {

inline QString rManualFolder() { return QStringLiteral("/usr/share/R/doc/manual"); }

// The R reference manual (pdfTeX, 2,415 pages); empty when not installed.
inline QString rReferenceManual()
{
    const QString path = rManualFolder() + QStringLiteral("/fullrefman.pdf");
    return QFileInfo::exists(path) ? QFileInfo(path).canonicalFilePath() : QString();
}

// The reference manual (refman.pdf) damaged as a user's copy was (a few edits, from
// `edits`: "@offset removed inserted\n", the inserted bytes and "\n"),
// written into `dir`; MuPDF has to repair it, two of its object streams
// no longer parse whole. Empty when the manual is missing or is not the
// one the edits were made on.
inline QString damagedReferenceManual(const QString& dir, const QString& edits)
{
    QFile source(rManualFolder() + QStringLiteral("/refman.pdf"));
    QFile list(edits);
    if (!source.open(QIODevice::ReadOnly) || !list.open(QIODevice::ReadOnly))
        return {};
    const QByteArray from = source.readAll();
    const QByteArray patch = list.readAll();
    QByteArray out;
    qsizetype copied = 0;
    for (qsizetype at = 0; at < patch.size();) {
        const qsizetype eol = patch.indexOf('\n', at);
        const QList<QByteArray> numbers = patch.mid(at + 1, eol - at - 1).split(' ');
        if (patch[at] != '@' || eol < 0 || numbers.size() != 3)
            return {};
        const qsizetype offset = numbers[0].toLongLong(), removed = numbers[1].toLongLong(),
                        inserted = numbers[2].toLongLong();
        if (offset < copied || offset + removed > from.size())
            return {};
        out += from.mid(copied, offset - copied) + patch.mid(eol + 1, inserted);
        copied = offset + removed;
        at = eol + 1 + inserted + 1;
    }
    out += from.mid(copied);
    if (QCryptographicHash::hash(out, QCryptographicHash::Sha256).toHex()
        != "3972b6bfb2c28b63bb6d0f16bf9962fabfcaf31472caccbc5f3550911abadf47")
        return {};
    QFile file(dir + QStringLiteral("/damaged-refman.pdf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size())
        return {};
    return file.fileName();
}

// The R manuals other than the reference manual (pdfTeX).
inline QStringList rBooks()
{
    QStringList out;
    for (const char* name : {"R-FAQ", "R-admin", "R-data", "R-exts", "R-intro", "R-ints", "R-lang"}) {
        const QString path = rManualFolder() + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".pdf");
        if (QFileInfo::exists(path))
            out << QFileInfo(path).canonicalFilePath();
    }
    return out;
}

inline bool hasProgram(const char* name) { return !QStandardPaths::findExecutable(QLatin1String(name)).isEmpty(); }

// Up to `count` manual pages of section 1 typeset by groff and Ghostscript
// into `dir`, the largest first (one-page-per-topic collections, "*-all", and
// pages of other vendors' cloud tools left out).
inline QStringList typesetManualPages(const QString& dir, int count)
{
    QStringList out;
    if (!hasProgram("groff") || !hasProgram("ps2pdf"))
        return out;
    QFileInfoList pages = QDir(QStringLiteral("/usr/share/man/man1")).entryInfoList({QStringLiteral("*.1.gz")}, QDir::Files, QDir::Size);
    for (const QFileInfo& page : pages) {
        if (out.size() >= count)
            break;
        const QString name = page.fileName().chopped(5);
        if (name.endsWith(QLatin1String("-all")) || name.startsWith(QLatin1String("gcloud")))
            continue;
        const QString ps = dir + QLatin1Char('/') + name + QStringLiteral(".ps");
        const QString pdf = dir + QLatin1Char('/') + name + QStringLiteral(".pdf");
        if (!QFileInfo::exists(pdf)) {
            if (!runWholeProcess(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("zcat \"$0\" | groff -man -Tps > \"$1\" 2>/dev/null"),
                                                        page.filePath(), ps})
                     .ok()
                || !runWholeProcess(QStringLiteral("ps2pdf"), {ps, pdf}).ok())
                continue;
            QFile::remove(ps);
        }
        out << pdf;
    }
    return out;
}

// Pages first … first+count-1 of `source` rendered by Ghostscript as grey
// JPEGs at `dpi` and `quality` into `dir`: pages as a scanner delivers them.
inline QStringList scannedPages(const QString& dir, const QString& source, int first, int count, int dpi = 200,
                                int quality = 80)
{
    const QString pattern = dir + QStringLiteral("/scan-%03d.jpg");
    if (!runWholeProcess(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"),
                                                QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=jpeggray"),
                                                QStringLiteral("-r%1").arg(dpi), QStringLiteral("-dJPEGQ=%1").arg(quality),
                                                QStringLiteral("-dFirstPage=%1").arg(first),
                                                QStringLiteral("-dLastPage=%1").arg(first + count - 1),
                                                QStringLiteral("-sOutputFile=") + pattern, source})
             .ok())
        return {};
    QStringList out;
    for (int i = 1; i <= count; ++i) {
        const QString path = dir + QStringLiteral("/scan-%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        if (QFileInfo::exists(path))
            out << path;
    }
    return out;
}

// The pictures packed into one PDF by img2pdf, a page per picture.
inline bool packScans(const QStringList& jpegs, const QString& out)
{
    return !jpegs.isEmpty() && runWholeProcess(QStringLiteral("img2pdf"), jpegs + QStringList{QStringLiteral("-o"), out}).ok();
}

} // namespace davu::bench
