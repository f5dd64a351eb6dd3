#pragma once

#include <QString>

#include <cstddef>
#include <memory>

namespace davu {

// The SHA-256 of bytes handed over piece by piece as they are written
// elsewhere (Hash's form of the same digest). The hashing runs on a thread
// of its own, a few megabytes behind: the writer pays for a copy of each
// piece, not for the hash.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void add(const char* data, size_t size);
    // 64 lower-case hexadecimal digits of everything added; nothing is
    // taken after it.
    QString finishHex();

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace davu
