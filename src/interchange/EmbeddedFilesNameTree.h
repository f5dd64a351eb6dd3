#pragma once

#include "interchange/PDFFileAttachmentEmbedder.h"

namespace davu {

// The /EmbeddedFiles name tree that lists a save's attached files. A
// catalog without a name dictionary gets a new one; one with a name
// dictionary (named destinations, or the files of an earlier save) keeps it:
// the tree is added to it, or merged with the tree already there. Entries of
// an earlier save of ours are dropped from a merged tree, because that save's
// attachments come back as this save's items; other entries stay.
class EmbeddedFilesNameTree {
public:
    EmbeddedFilesNameTree() = delete;

    // entries: (display name, file-specification number) in item order; the
    // names are made unique. New objects are numbered from `next`. Returns the
    // new /Size, or none when the catalog or its name tree cannot be changed
    // (then nothing must be written).
    static std::optional<int64_t> place(const QByteArray& catalog, int64_t rootNum,
                                        const std::vector<std::pair<QString, int64_t>>& entries, int64_t next,
                                        const QByteArray& bytes, const PDFFileAttachmentEmbedder::XrefMap& map,
                                        PDFFileAttachmentEmbedder::ObjectList& created,
                                        PDFFileAttachmentEmbedder::ObjectList& rewritten);

    struct Entry {
        QByteArray key; // the string's bytes
        int64_t fileSpecNum = 0;
    };
    // The entries of a leaf node's /Names array; none when it cannot be read.
    static std::optional<std::vector<Entry>> leafEntries(const QByteArray& nodeText);
    // End (after ">>") of the dictionary whose "<<" is at `open`, skipping strings.
    static std::optional<qsizetype> dictionaryEnd(const QByteArray& text, qsizetype open);
};

} // namespace davu
