#pragma once
// The last step of a save before the new bytes replace the user's file: they
// must open again and hold, page by page, the annotations the document held
// when it was written, and draw every page as it does. Anything less (a
// writer that turned annotations into nulls, a damaged cross-reference
// table written back, a page's drawing lost) fails the save, and the
// original file stays.
#include "interchange/SaveError.h"
#include "platform/pdf/PdfDocument.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <set>

namespace davu::SavedFileVerifier {

// Per page index, how many annotations of each subtype the page lists, and
// the model ids our annotations there carry (so that one of ours written on
// another page, or in place of another of ours, fails too); and the pages
// that cannot be read. A damaged document's unreadable page
// is what the write carried over: whatever the written file holds there
// (an empty page, or the page a reading of the copy recovered) passes. A
// page the document reads but the written file does not is damage the
// write made, and fails.
struct Census {
    int pageCount = 0;
    std::map<int, std::map<QString, int>> subtypesByPage;
    std::map<int, std::multiset<QString>> modelIdsByPage;
    std::set<int> unreadable;
    // The pages counted, and the only ones whose annotations the written
    // file is read for; none set: every page.
    std::optional<std::set<int>> pages;
    bool operator==(const Census&) const = default;
};

Census census(const PdfDocument& document);
// Of `pages` alone (those out of range left out): what a save changed, so
// that checking a large file reads only those pages of it.
Census census(const PdfDocument& document, const std::set<int>& pages);

// VerificationFailed, with what differs, unless `bytes` open into exactly
// `expected` and, given the document they were written from, every page
// draws in them what it draws in that document (DrawnPageDigests).
// Protected bytes open with `password`, else with the password that
// unlocked `writtenFrom`.
SaveStatus verify(const QByteArray& bytes, const Census& expected, const std::optional<QString>& password = {},
                  const PdfDocument& writtenFrom = {});
// The same for a written document already opened (and unlocked).
SaveStatus verifyDocument(const PdfDocument& written, const Census& expected, const PdfDocument& writtenFrom = {});
// The same for a written file, read from where it lies rather than copied whole.
SaveStatus verifyFile(const QString& path, const Census& expected, const std::optional<QString>& password = {},
                      const PdfDocument& writtenFrom = {});

} // namespace davu::SavedFileVerifier
