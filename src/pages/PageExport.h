#pragma once
// Taking pages out of the page manager without applying anything: one PDF,
// or one PNG image per page, named with the time of the export.
#include "interchange/SaveError.h"
#include "pages/PageItem.h"
#include "platform/pdf/PdfOutputProtection.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <optional>

namespace davu {

class ImageStorageService;

namespace PageExport {

// "Trang_xuat_" and the local time as yyyyMMdd_HHmmss, always in Gregorian
// dates and ASCII digits whatever the locale.
QString baseName(const QDateTime& when);
// folder/base + suffix, or with "_1", "_2", … before the suffix while the
// name is taken.
QString uniquePath(const QString& folder, const QString& base, const QString& suffix);
// "trang_001.png" for the first image.
QString imageName(int number);

// The items' pages in order, carrying what `source` (the document the page
// manager works on) carries for them as PageItemsDocument::build does, with
// their annotations written in as a save writes them (other programs' as
// they were read; redactions burnt in), protected as
// `protection` says before anything is written; `password` opens the
// written copy for its check. Private to this user, removed when dropped.
// Nothing when a step fails.
std::unique_ptr<QTemporaryFile> writeExportPDF(const PdfDocument& source, const QList<PageItem>& items,
                                               ImageStorageService* images, const PdfOutputProtection& protection,
                                               const std::optional<QString>& password);
// The same written once straight into `target`, which it replaces only once
// the file is complete and checked; why not, when a step fails.
SaveStatus writeExportPDF(const PdfDocument& source, const QList<PageItem>& items, ImageStorageService* images,
                          const PdfOutputProtection& protection, const std::optional<QString>& password,
                          const QString& target);

// Why the page manager's pages could not be put into a document
// (PageItemsDocument::build, PageItemsInPlace::build): the pages nothing
// can be read of, the disk's refusal, or the engine's failure.
SaveError saveErrorOf(const PdfError& error);

// One PNG per page with its longer side 2,000 pixels, annotations included;
// pages without area are left out.
QList<QByteArray> renderPNGImages(const PdfDocument& source, const QList<PageItem>& items,
                                  ImageStorageService* images);

// Puts the bytes of `source` at `target` through a file written beside it
// and renamed over it, so a failure leaves whatever was there.
bool copyFile(const QString& source, const QString& target);
// Writes trang_NNN.png into folder (replacing files of that name); returns
// how many were written.
int writePngs(const QString& folder, const QList<QByteArray>& pngs);

} // namespace PageExport
} // namespace davu
