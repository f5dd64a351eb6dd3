/*
 * Converts the signature library between entries and one JSON text in the settings. Every read
 * goes through decodeStored, which also reports whether anything was left out; saveAll asks it
 * again just before overwriting, to decide whether the old text needs a copy. Changes to the list
 * load it, edit it and save it whole, so they must not overlap. Image files have a separate life:
 * remove leaves the file, so that insert can bring the entry back, and deleteImageFileIfUnused is
 * for afterwards.
 */
#include "signatures/core/SavedSignature.h"

#include "platform/core/JsonBounds.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Settings.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace davu {

const QString SavedSignature::settingsKey = QStringLiteral("SavedSignaturesJSON");

namespace {

QDateTime referenceDate()
{
    return QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
}

struct Decoded {
    std::vector<SavedSignature> entries;
    // Every stored entry was read (or nothing was stored).
    bool complete = true;
};

Decoded decodeStored()
{
    Decoded out;
    const std::optional<QString> stored = Settings::shared().string(SavedSignature::settingsKey);
    // Nothing stored counts as complete, so a first save makes no copy aside.
    if (!stored || stored->isEmpty())
        return out;
    const std::string text = stored->toStdString();
    // A library is a few levels deep; deeper text is damage, kept aside like any other.
    const bool tooDeep = JsonBounds::refusal(QByteArrayView(text), {32, qint64(text.size())}).has_value();
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check handles together with text that is too deep.
    const Json array = tooDeep ? Json(nullptr) : Json::parse(text, nullptr, false);
    if (tooDeep || array.is_discarded() || !array.is_array()) {
        davuLog("signatures", "the saved-signature library is not a JSON array");
        out.complete = false;
        return out;
    }
    // One bad entry is skipped rather than emptying the whole library.
    for (const Json& item : array) {
        try {
            out.entries.push_back(SavedSignature::fromJson(item));
        } catch (const StoredFormError& e) {
            davuLog("signatures", "skipped an unreadable saved signature: %s", e.what());
            out.complete = false;
        }
    }
    return out;
}

} // namespace

double SavedSignature::referenceSeconds(const QDateTime& date)
{
    // Counting in milliseconds keeps fractions: 1500 ms after the reference gives 1.5. Earlier
    // dates come out negative.
    return double(referenceDate().msecsTo(date)) / 1000.0;
}

QDateTime SavedSignature::fromReferenceSeconds(double seconds)
{
    // Rounding, not truncation, recovers the millisecond when the product falls a hair below a
    // whole number.
    return referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
}

Json SavedSignature::toJson() const
{
    // Absent optional fields are left out, not written as null. The id and the strokes are written
    // even when the strokes are empty, because fromJson requires both.
    Json o = Json::object();
    o["id"] = stored::uuidText(id).toStdString();
    if (kind)
        o["kind"] = stored::enumValue(*kind);
    if (createdAt) {
        // Throwing here makes saveAll give up the whole write, leaving the stored library as it
        // was.
        if (!createdAt->isValid())
            throw UnwritableValueError("invalid date");
        o["createdAt"] = stored::number(referenceSeconds(*createdAt));
    }
    if (inkHex)
        o["inkHex"] = stored::text(*inkHex);
    o["strokes"] = stored::strokes(strokes);
    if (pointWidths)
        o["pointWidths"] = stored::numberLists(*pointWidths);
    if (text)
        o["text"] = stored::text(*text);
    if (fontId)
        o["fontId"] = stored::text(*fontId);
    if (imageFile)
        o["imageFile"] = stored::text(*imageFile);
    if (imageSize)
        o["imageSize"] = stored::size(*imageSize);
    if (keepColor)
        o["keepColor"] = *keepColor;
    return o;
}

SavedSignature SavedSignature::fromJson(const Json& object)
{
    if (!object.is_object())
        throw StoredFormError("entry is not an object");
    const stored::Reader in(object);
    SavedSignature s;
    // Malformed text parses to the null UUID, so one check refuses both that and a stored null id.
    const QUuid id = QUuid::fromString(in.req("id", stored::toText));
    if (id.isNull())
        throw StoredFormError("id is not a UUID");
    s.id = id;
    s.kind = in.opt("kind", stored::toEnum<SignatureKind>);
    if (const auto seconds = in.opt("createdAt", stored::toDouble)) {
        // The limit also protects the conversion: 1.0e11 seconds becomes 1.0e14 milliseconds, well
        // within qint64. NaN needs the separate finite test, since it would pass the comparison.
        if (!std::isfinite(*seconds) || std::abs(*seconds) > 1.0e11)
            throw StoredFormError("createdAt out of range");
        s.createdAt = fromReferenceSeconds(*seconds);
    }
    s.inkHex = in.opt("inkHex", stored::toText);
    s.strokes = in.req("strokes", stored::toStrokes);
    s.pointWidths = in.opt("pointWidths", stored::toNumberLists);
    s.text = in.opt("text", stored::toText);
    s.fontId = in.opt("fontId", stored::toText);
    s.imageFile = in.opt("imageFile", stored::toText);
    s.imageSize = in.opt("imageSize", stored::toSize);
    s.keepColor = in.opt("keepColor", stored::toBool);
    return s;
}

std::vector<SavedSignature> SavedSignature::loadAll()
{
    return decodeStored().entries;
}

void SavedSignature::saveAll(const std::vector<SavedSignature>& list)
{
    Json array = Json::array();
    // The whole list is encoded before the settings are touched, so one unwritable entry cannot
    // leave a half-written library.
    try {
        for (const SavedSignature& s : list)
            array.push_back(s.toJson());
    } catch (const UnwritableValueError& e) {
        davuLog("signatures", "saved signatures not written: %s", e.what());
        return;
    }
    const QString text = QString::fromStdString(array.dump());
    Settings& settings = Settings::shared();
    // This looks at the text stored now, not at the list passed in, which no longer shows what
    // loading skipped.
    if (!decodeStored().complete) {
        // Keep what could not be read before it is replaced.
        const QString aside = settingsKey + QStringLiteral(".unreadable-") +
                              QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
        if (const auto old = settings.string(settingsKey))
            settings.setString(aside, *old);
    }
    settings.setString(settingsKey, text);
}

std::vector<SavedSignature> SavedSignature::append(const SavedSignature& entry)
{
    std::vector<SavedSignature> list = loadAll();
    // The test is not for equality because insert has no limit of its own and can take the list
    // past maxCount.
    if (int(list.size()) >= maxCount)
        return list;
    list.push_back(entry);
    saveAll(list);
    return list;
}

std::optional<SavedSignatureRemoval> SavedSignature::remove(const QUuid& id)
{
    std::vector<SavedSignature> list = loadAll();
    const auto it = std::find_if(list.begin(), list.end(), [&](const SavedSignature& s) { return s.id == id; });
    if (it == list.end())
        return std::nullopt;
    // Entry and position are copied out first, as erase invalidates the iterator. The index counts
    // readable entries only, as insert does.
    SavedSignatureRemoval removed{*it, int(it - list.begin())};
    list.erase(it);
    saveAll(list);
    return removed;
}

void SavedSignature::insert(const SavedSignature& entry, int index)
{
    std::vector<SavedSignature> list = loadAll();
    // Putting the same removal back twice therefore adds it once.
    if (std::any_of(list.begin(), list.end(), [&](const SavedSignature& s) { return s.id == entry.id; }))
        return;
    // With three entries, index 7 becomes 3, the end, and -1 becomes 0.
    const int at = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + at, entry);
    saveAll(list);
}

void SavedSignature::deleteImageFileIfUnused(const SavedSignature& entry)
{
    if (!entry.imageFile)
        return;
    const std::vector<SavedSignature> list = loadAll();
    // The entry itself counts as a user while it is still stored, so the file goes only if this
    // runs after the removal.
    if (std::any_of(list.begin(), list.end(), [&](const SavedSignature& s) { return s.imageFile == entry.imageFile; }))
        return;
    if (const auto path = imageFilePath(entry))
        QFile::remove(*path);
}

QString SavedSignature::libraryDirectory()
{
    return Paths::applicationSupportSubfolder(QStringLiteral("SignatureLibrary"));
}

std::optional<QString> SavedSignature::imageFilePath(const SavedSignature& entry)
{
    if (!entry.imageFile)
        return std::nullopt;
    return Paths::joinBareFileName(libraryDirectory(), *entry.imageFile);
}

QRectF SavedSignature::strokeBounds(const SavedSignature& entry)
{
    return strokeBounds(entry.strokes);
}

QRectF SavedSignature::strokeBounds(const std::vector<std::vector<QPointF>>& strokes)
{
    // Starting from opposite infinities lets the first point set all four edges. Points (2, 3) and
    // (5, 1) give x 2, y 1, width 3, height 2.
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    double maxX = -minX, maxY = -minX;
    bool any = false;
    for (const auto& stroke : strokes) {
        for (const QPointF& p : stroke) {
            any = true;
            minX = std::min(minX, p.x());
            minY = std::min(minY, p.y());
            maxX = std::max(maxX, p.x());
            maxY = std::max(maxY, p.y());
        }
    }
    // Without points the edges are still infinite and would make a meaningless box. A single point
    // passes and gives a box of no size at that point.
    if (!any)
        return QRectF();
    return QRectF(minX, minY, maxX - minX, maxY - minY);
}

} // namespace davu
