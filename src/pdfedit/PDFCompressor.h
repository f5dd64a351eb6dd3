#pragma once

#include "platform/core/Result.h"

#include <QByteArray>

#include <functional>
#include <optional>

namespace davu {

// What a whole-file compression produced.
struct CompressionReport {
    QByteArray data;
    int imageCount = 0;
    int reencodedImages = 0;
    int recompressedStreams = 0;
};

// Why a file could not be compressed. Each is a reason to try the file
// another way (a decrypted or re-saved copy), not a fault of the file.
enum class CompressionError {
    unreadable,        // the raw layer or the renderer cannot read it as a PDF
    encrypted,         // the raw layer does not decrypt
    unsupportedLayout, // cross-reference streams, or no pages
    damagedObject,     // an object the file lists cannot be read
    invalidOutput,     // the rewritten file does not reopen with every page
};

using CompressionResult = Result<CompressionReport, CompressionError>;

// The two numbers behind each compression preset the user picks.
struct CompressionPreset {
    double targetDPI = 110;
    double jpegQuality = 0.65;
    // Presets 0, 1 and 2; any other index gives preset 1.
    static CompressionPreset forIndex(int index);
};

// Writes a new, complete file from an unencrypted PDF with classic
// cross-references: images resampled to the resolution they are shown at and
// re-encoded as JPEG, large unfiltered streams Flate-compressed, the
// linearization dictionary dropped, everything else copied byte for byte
// under its own number. `progress` gets fractions from 0.1 to 1.0 on the
// calling thread.
CompressionResult compressPDFData(const QByteArray& data, double targetDPI, double jpegQuality,
                                  const std::function<void(double)>& progress = {});

} // namespace davu
