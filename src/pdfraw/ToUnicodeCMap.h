#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <optional>

namespace davu {

// What a font's ToUnicode CMap says each character code reads as.
struct ToUnicodeCMap {
    std::map<uint32_t, QString> text;
    int codeBytes = 2; // the length of a code, from the code space

    // The bfchar and bfrange entries of a CMap; none when it holds nothing
    // this can read or more than a font could use.
    static std::optional<ToUnicodeCMap> parse(const QByteArray& data);
    // A CMap of one bfchar entry per code.
    QByteArray write() const;

    bool operator==(const ToUnicodeCMap&) const = default;
};

} // namespace davu
