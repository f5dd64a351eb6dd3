#pragma once

#include "model/StoredForms.h"
#include "model/StyleEnums.h"

#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace davu {

struct SavedSignatureRemoval;

// One signature of the user's library: drawn strokes, a typed name in a
// handwriting font, or a cleaned image kept as a PNG in the library folder.
// The whole library is one JSON array in the settings; every operation reads
// it, changes it and writes it back whole (no cache). UI thread only.
struct SavedSignature {
    QUuid id;
    std::optional<SignatureKind> kind; // absent: drawn
    std::optional<QDateTime> createdAt;
    std::optional<QString> inkHex;
    std::vector<std::vector<QPointF>> strokes;
    std::optional<std::vector<std::vector<double>>> pointWidths;
    std::optional<QString> text;
    std::optional<QString> fontId;
    std::optional<QString> imageFile;
    std::optional<QSizeF> imageSize;
    std::optional<bool> keepColor;
    bool operator==(const SavedSignature&) const = default;

    // The library grows through append up to this many entries.
    static constexpr int maxCount = 20;
    static const QString settingsKey; // "SavedSignaturesJSON"

    // The stored entries, oldest first. Entries that cannot be read are
    // skipped; nothing stored reads as an empty list.
    static std::vector<SavedSignature> loadAll();
    // Replaces the stored list. A list that cannot be encoded writes nothing.
    // Stored text that did not read back completely is first kept under
    // "SavedSignaturesJSON.unreadable-<UTC time>", so no entry is lost silently.
    static void saveAll(const std::vector<SavedSignature>& list);
    // Appends at the end unless the library already holds maxCount entries;
    // returns the list after the call.
    static std::vector<SavedSignature> append(const SavedSignature& entry);
    // Removes the first entry with that id; its image file stays.
    static std::optional<SavedSignatureRemoval> remove(const QUuid& id);
    // Inserts at index clamped to 0...count; an id already stored is refused.
    static void insert(const SavedSignature& entry, int index);
    // Deletes the entry's image file unless a stored entry still names it.
    static void deleteImageFileIfUnused(const SavedSignature& entry);
    // "SignatureLibrary" in the application data folder, created on every call.
    static QString libraryDirectory();
    // The image file of an entry inside the library folder; none when the
    // entry names no file or a name that is not one bare file name.
    static std::optional<QString> imageFilePath(const SavedSignature& entry);
    // The box of every stroke point; the zero rectangle without points.
    static QRectF strokeBounds(const SavedSignature& entry);
    static QRectF strokeBounds(const std::vector<std::vector<QPointF>>& strokes);

    // The JSON form of one entry; decode throws StoredFormError on a wrong form.
    Json toJson() const;
    static SavedSignature fromJson(const Json& object);
    // Seconds since 2001-01-01 00:00:00 UTC, the stored date form.
    static double referenceSeconds(const QDateTime& date);
    static QDateTime fromReferenceSeconds(double seconds);
};

// What SavedSignature::remove took out, and where it was.
struct SavedSignatureRemoval {
    SavedSignature entry;
    int index = 0;
};

} // namespace davu
