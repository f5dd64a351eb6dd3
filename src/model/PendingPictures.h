#pragma once
// Pictures promised under a name and made only when first wanted. Reading a
// file of thousands of other programs' drawings names a picture for each,
// yet the window shows a few pages at a time: each picture is drawn and
// written when a page, a save, a print or an export first asks for it.
// Process-wide, since any store of pictures (a print job's own included)
// may be asked for one; safe to use from any thread.
#include "model/AnyAnnotation.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace davu {

class ImageStorageService;

class PendingPictures {
public:
    // While one stands on a thread (the window's painting), a picture still
    // promised is not drawn there: it is handed to a worker and nothing is
    // returned meanwhile; once made, the next ask takes it without drawing,
    // and whenMadeElsewhere's callbacks run.
    class NotMadeHere {
    public:
        NotMadeHere();
        ~NotMadeHere();
        NotMadeHere(const NotMadeHere&) = delete;
        NotMadeHere& operator=(const NotMadeHere&) = delete;

    private:
        bool m_before;
    };
    // UI thread: `told` runs on the UI thread each time a picture asked for
    // where it was not made is made elsewhere, while `guard` lives.
    static void whenMadeElsewhere(QObject* guard, std::function<void()> told);

    // Draws the picture; nothing when it cannot be drawn.
    using Draw = std::function<std::optional<QImage>()>;

    // `name` will be drawn by `draw` when first wanted.
    static void promise(const QString& name, Draw draw);
    // The promise is withdrawn (its model was dropped); a drawing under way
    // finishes, but nothing is written after it.
    static void forget(const QString& name);
    static bool isPending(const QString& name);
    // Draws and writes the picture into `images`' folder unless it is
    // there already (or another thread is doing so, which is waited for).
    // The picture when it was made here or by the thread waited for; else
    // nothing (not promised, or it could not be drawn or written).
    static std::optional<QImage> make(const QString& name, ImageStorageService& images);
    // As make, without keeping the picture in `images`' cache: for making
    // thousands ahead of their pages.
    static std::optional<QImage> makeUncached(const QString& name, ImageStorageService& images);
    // Every picture still promised for these models, made now, and every
    // picture written so far flushed to the disk: for what names the
    // pictures in a file of its own.
    static void makeFor(const std::vector<AnyAnnotation>& models, ImageStorageService& images);
    // Writes a picture made of a drawing to its fresh name, quickly: a quick
    // compression, no flush to the disk of its own.
    static bool writeQuickPng(const QImage& picture, const QString& path);
    // The picture a model names, if any.
    static QString pictureOf(const AnyAnnotation& model);

private:
    // `cached`: the picture is put into `images`' cache too.
    static std::optional<QImage> makeOne(const QString& name, ImageStorageService& images, bool cached);
};

} // namespace davu
