#pragma once

// Internal to src/platform/pdf: the shared state behind the handle classes.

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "MuContext.h"

class QPainter;
class QRectF;

namespace davu {

struct PdfPageState;
struct PdfAnnotationState;

// One open MuPDF document. Every call through a handle takes `mutex`, so a
// document is used by one thread at a time whichever thread that is.
struct PdfDocumentState {
    std::recursive_mutex mutex;
    pdf_document* doc = nullptr;
    fz_buffer* source = nullptr; // the bytes it was opened from (none for new documents)
    bool encrypted = false;
    bool locked = false;
    QByteArray password; // what unlocked it, needed to re-open our own snapshots
    // Handles are unique per object so that identity comparisons hold.
    std::map<int, std::weak_ptr<PdfPageState>> pages;
    std::map<int, std::weak_ptr<PdfAnnotationState>> annotations;

    ~PdfDocumentState();
};

using DocLock = std::unique_lock<std::recursive_mutex>;

struct PdfPageState {
    std::shared_ptr<PdfDocumentState> doc;
    pdf_obj* obj = nullptr; // indirect reference to the page dictionary, kept
    ~PdfPageState();
};

// Our own appearance drawing: called with a painter whose coordinates are
// the annotation's bounds in points, origin top left, y down.
using PdfAppearanceDrawer = std::function<void(QPainter&, const QRectF&)>;

struct PdfAnnotationState {
    std::shared_ptr<PdfDocumentState> doc; // a private scratch document until added
    pdf_obj* obj = nullptr;                // indirect reference to the annotation dictionary
    std::weak_ptr<PdfPageState> page;
    PdfAppearanceDrawer drawer;            // turned into /AP /N before writing
    bool appearanceStale = false;
    ~PdfAnnotationState();
};

namespace detail {
std::shared_ptr<PdfPageState> pageState(const std::shared_ptr<PdfDocumentState>& doc, pdf_obj* pageObj);
std::shared_ptr<PdfAnnotationState> annotationState(const std::shared_ptr<PdfDocumentState>& doc, pdf_obj* annotObj);
} // namespace detail

} // namespace davu
