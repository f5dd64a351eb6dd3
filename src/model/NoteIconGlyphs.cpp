/*
 * Supplies the outline of a note icon, as SVG path text and as a painter path built from it. A
 * request for a painter path looks in a process-wide map under a lock; on a miss it parses the
 * text, counts the build and stores the result. Entries are not removed here, so later requests
 * for the same type skip the parsing.
 */
#include "model/NoteIconGlyphs.h"

#include "model/SvgPathParser.h"

#include <QHash>
#include <atomic>
#include <mutex>

namespace davu {

namespace {

std::mutex cacheLock;
// Atomic because noteIconPathBuildCount reads it without taking cacheLock.
std::atomic<int> buildCount{0};

// Hands out a reference to the shared map, so the caller must hold cacheLock for as long as it
// uses it.
QHash<int, QPainterPath>& noteIconPathCache()
{
    static QHash<int, QPainterPath> cache;
    return cache;
}

} // namespace

QString noteIconPathData(NoteIconType iconType)
{
    switch (iconType) {
    case NoteIconType::comment:
        // The pieces are joined without a separator, so the space ending the first one matters: it
        // keeps "8 5" from becoming "85".
        return QStringLiteral("M20 2H4c-1.1 0-1.99.9-1.99 2L2 22l4-4h14c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2zM6 9h12v2H6V9zm8 "
                              "5H6v-2h8v2zm4-6H6V6h12v2z");
    case NoteIconType::key:
        return QStringLiteral("M12.65 10C11.83 7.67 9.61 6 7 6c-3.31 0-6 2.69-6 6s2.69 6 6 6c2.61 0 4.83-1.67 "
                              "5.65-4H17v4h4v-4h2v-4H12.65zM7 14c-1.1 0-2-.9-2-2s.9-2 2-2 2 .9 2 2-.9 2-2 2z");
    case NoteIconType::note:
        return QStringLiteral("M14 2H6c-1.1 0-1.99.9-1.99 2L4 20c0 1.1.89 2 1.99 2H18c1.1 0 2-.9 2-2V8l-6-6zm2 "
                              "16H8v-2h8v2zm0-4H8v-2h8v2zm-3-5V3.5L18.5 9H13z");
    case NoteIconType::help:
        // A break may fall inside a number: "2.07-" followed by "7.75" reads as 2.07 and -7.75.
        return QStringLiteral("M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm1 17h-2v-2h2v2zm2.07-"
                              "7.75l-.9.92C13.45 12.9 13 13.5 13 15h-2v-.5c0-1.1.45-2.1 1.17-2.83l1.24-1.26c.37-.36.59-"
                              ".86.59-1.41 0-1.1-.9-2-2-2s-2 .9-2 2H8c0-2.21 1.79-4 4-4s4 1.79 4 4c0 .88-.36 1.68-.93 "
                              "2.25z");
    case NoteIconType::book:
        return QStringLiteral("M18 2H6c-1.1 0-2 .9-2 2v16c0 1.1.9 2 2 2h12c1.1 0 2-.9 2-2V4c0-1.1-.9-2-2-2zM6 4h5v8l-"
                              "2.5-1.5L6 12V4z");
    // The triangle runs (1,21), (23,21), (12,2). The dot (11...13 by 16...18) and the bar (11...13
    // by 10...14) run the opposite way round, which makes them holes under the winding rule.
    // Reversing a subpath would fill them in.
    case NoteIconType::warning: return QStringLiteral("M1 21h22L12 2 1 21zm12-3h-2v-2h2v2zm0-4h-2v-4h2v4z");
    case NoteIconType::idea:
        return QStringLiteral("M9 21c0 .55.45 1 1 1h4c.55 0 1-.45 1-1v-1H9v1zm3-19C8.14 2 5 5.14 5 9c0 2.38 1.19 4.47 3 "
                              "5.74V17c0 .55.45 1 1 1h6c.55 0 1-.45 1-1v-2.26c1.81-1.27 3-3.36 3-5.74 0-3.86-3.14-7-7-"
                              "7z");
    case NoteIconType::important:
        return QStringLiteral("M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm1 15h-2v-2h2v2zm0-"
                              "4h-2V7h2v6z");
    case NoteIconType::star:
        return QStringLiteral(
            "M12 17.27L18.18 21l-1.64-7.03L22 9.24l-7.19-.61L12 2 9.19 8.63 2 9.24l5.46 4.73L5.82 21z");
    case NoteIconType::flag: return QStringLiteral("M14.4 6L14 4H5v17h2v-7h5.6l.4 2h7V6z");
    case NoteIconType::heart:
        return QStringLiteral("M12 21.35l-1.45-1.32C5.4 15.36 2 12.28 2 8.5 2 5.42 4.42 3 7.5 3c1.74 0 3.41.81 4.5 "
                              "2.09C13.09 3.81 14.76 3 16.5 3 19.58 3 22 5.42 22 8.5c0 3.78-3.4 6.86-8.55 11.54L12 "
                              "21.35z");
    case NoteIconType::bookmark: return QStringLiteral("M17 3H7c-1.1 0-1.99.9-1.99 2L5 21l7-3 7 3V5c0-1.1-.9-2-2-2z");
    case NoteIconType::pin:
        return QStringLiteral("M16 9V4h1c.55 0 1-.45 1-1s-.45-1-1-1H7c-.55 0-1 .45-1 1s.45 1 1 1h1v5c0 1.66-1.34 3-3 "
                              "3v2h5.97v7l1 1 1-1v-7H19v-2c-1.66 0-3-1.34-3-3z");
    case NoteIconType::bell:
        return QStringLiteral("M12 22c1.1 0 2-.9 2-2h-4c0 1.1.89 2 2 2zm6-6v-5c0-3.07-1.64-5.64-4.5-6.32V4c0-.83-.67-"
                              "1.5-1.5-1.5s-1.5.67-1.5 1.5v.68C7.63 5.36 6 7.92 6 11v5l-2 2v1h16v-1l-2-2z");
    // The same disc as `important` with the mark upside down: the dot spans y 7...9 and the bar
    // 11...17, against a bar at 7...13 and a dot at 15...17.
    case NoteIconType::info:
        return QStringLiteral("M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm1 15h-2v-6h2v6zm0-"
                              "8h-2V7h2v2z");
    case NoteIconType::done:
        return QStringLiteral("M12 2C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm-2 15l-5-5 "
                              "1.41-1.41L10 14.17l7.59-7.59L19 8l-9 9z");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so a compiler
    // can warn when a new type lacks a case.
    return {};
}

QPainterPath noteIconPath(NoteIconType iconType)
{
    // Native note appearances may be drawn off the main thread, so the
    // shared cache is locked.
    std::lock_guard lock(cacheLock);
    auto& cache = noteIconPathCache();
    const auto found = cache.constFind(int(iconType));
    if (found != cache.constEnd())
        return *found;
    // Parsed with the lock still held, so two threads asking for the same new icon cannot both
    // build it; the second finds the stored path.
    QPainterPath path = svgPath(noteIconPathData(iconType));
    ++buildCount;
    cache.insert(int(iconType), path);
    return path;
}

// Does not wait for a build in progress, so the number may be out of date as soon as it is
// returned.
int noteIconPathBuildCount() { return buildCount.load(); }

} // namespace davu
