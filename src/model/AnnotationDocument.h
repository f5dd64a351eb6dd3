#pragma once

#include "model/AnyAnnotation.h"
#include "model/MeasureScale.h"
#include "platform/core/JsonBounds.h"

#include <QByteArray>
#include <QDateTime>
#include <optional>
#include <vector>

namespace davu {

// One annotation of any kind tagged with its kind: the unit of sidecars, the
// clipboard and duplication. data is the kind record's compact JSON text.
struct CodableAnnotation {
    AnnotationType type = AnnotationType::redact;
    QByteArray data;

    bool operator==(const CodableAnnotation&) const = default;

    // Fails (none) when the record holds a non-finite number.
    static std::optional<CodableAnnotation> fromAnnotation(const AnyAnnotation& annotation);
    // Fails (none) when the bytes are not JSON of the tagged kind.
    static std::optional<AnyAnnotation> decodeAnnotation(AnnotationType type, const QByteArray& data);
    std::optional<AnyAnnotation> decode() const { return decodeAnnotation(type, data); }

    Json toJson() const;
    static CodableAnnotation fromJson(const Json& v); // throws StoredFormError
};

// Sidecar entries that loading skipped (a kind this build does not know, data it cannot
// decode), each as it stood in the file. Saving writes them back after the annotations, so
// a sidecar written by a newer build loses nothing when this one saves it.
using KeptEntries = std::vector<Json>;

// The envelope of one sidecar file.
struct AnnotationDocument {
    // What a sidecar may be before it is parsed: the envelope, its wrappers and
    // the entries kept from newer builds need a few levels; the bytes cap is
    // far above any real document's annotations.
    static constexpr JsonBounds::Limits sidecarLimits{64, qint64(512) * 1024 * 1024};

    QString pdfFileName;
    std::vector<CodableAnnotation> annotations;
    qint64 version = 1;
    QDateTime lastModified;
    std::optional<MeasureScale> measureScale;
    KeptEntries keptEntries;

    // Wrappers for the annotations that can be encoded, in list order; the others are left out.
    static AnnotationDocument make(const std::vector<AnyAnnotation>& annotations,
                                   const std::optional<MeasureScale>& scale, const QString& pdfFileName,
                                   const KeptEntries& kept = {});

    // Pretty-printed JSON text; none (with the reason in `error`) when a value, such as
    // a non-finite scale, cannot be written.
    std::optional<QByteArray> encode(QString* error = nullptr) const;

    struct Decoded;
    // Reads the envelope. A wrapper that cannot be read (unknown tag, missing members,
    // bad base64) is skipped, counted and kept in keptEntries instead of failing the
    // whole file; a missing "pdfFileName", a bad date, text that is not a JSON
    // object, or text beyond sidecarLimits fail it.
    static std::optional<Decoded> decode(const QByteArray& bytes, QString* error = nullptr);
};

struct AnnotationDocument::Decoded {
    AnnotationDocument document;
    int skippedEntries = 0;
};

} // namespace davu
