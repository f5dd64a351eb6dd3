#pragma once

// Pages a whole write of a damaged document leaves empty (nothing of them
// reads here, though other readers read them in the file) carried into the
// written file as the document's file holds them. The written bytes get an
// update appended that gives, under their own numbers and with the bytes
// the file holds, every node of the page tree the written file holds
// otherwise than the file, and every object the pages the document does
// not read reach that the written file lacks or holds otherwise (their
// contents with the data readers read, whatever /Length says). An object
// the file keeps in an object stream is carried with that stream, as the
// file holds it, and the update is then a cross-reference stream. Readers
// then read those pages in the written file as they read them in the
// document's file. Works on bytes alone, so any writer that keeps object
// numbers can use it.

#include <QByteArray>
#include <QList>

#include <optional>

namespace davu {

// `written`: a whole PDF under one classic table whose objects keep the
// numbers they have in `source`, the bytes the document was read from.
// `readPages`: the page objects the document reads. `written` with the
// update appended; nothing where no object needed carrying, the bytes do
// not give a page tree to follow, or the tree lists a page object the file
// does not hold (nothing of it can be carried).
std::optional<QByteArray> withUnreadPagesCarried(const QByteArray& source, const QByteArray& written,
                                                 const QList<int>& readPages);

} // namespace davu
