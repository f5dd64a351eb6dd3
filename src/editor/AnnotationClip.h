#pragma once
// The record of copied annotations on the system clipboard, readable by every
// editor window of the application, also after the source document closed.
#include "model/AnnotationDocument.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class QMimeData;

namespace davu {

struct AnnotationClip {
    // The clipboard format of the record; plain text travels beside it.
    static const QString& mimeType();

    std::vector<CodableAnnotation> items;
    qint64 sourcePage = 0;
    // The source document's path; none for a document without a file.
    std::optional<QString> sourceFile;

    // The annotations in their stored form, those that cannot be stored left
    // out; none when nothing is left.
    static std::optional<AnnotationClip> make(const std::vector<AnyAnnotation>& annotations,
                                              const std::optional<QString>& sourceFile);

    // Compact JSON: "items", "sourcePage" and, when known, "sourceFile".
    std::optional<QByteArray> encode() const;
    // "items" and "sourcePage" are required; other keys are ignored.
    static std::optional<AnnotationClip> decode(const QByteArray& bytes);

    // The items as annotations, in order. Items that do not decode are
    // skipped, and so are items naming a media file by anything but a bare
    // file name: any application can write this format.
    std::vector<AnyAnnotation> annotations() const;

    // The clipboard contents of a copy: the record, and the plain text of
    // the boxes and notes when there is any.
    static QMimeData* mimeData(const QByteArray& encoded, const QString& plainText);
};

// Whether every media file the annotation names is one bare file name.
bool namesOnlyBareMediaFiles(const AnyAnnotation& annotation);

} // namespace davu
