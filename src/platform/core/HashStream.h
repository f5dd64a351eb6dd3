#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>

namespace davu {

// SHA-256 of bytes handed over in pieces, as a writer produces them, so a
// file's digest is ready when its last byte is written. Computed with the
// processor's SHA instructions where it has them. Holds no resource: it
// copies (a digest of what was added so far, with the copy going on) and
// moves like a value.
class HashStream {
public:
    HashStream();

    void add(QByteArrayView bytes);
    void add(const void* data, std::size_t size);

    // The digest of every byte added since construction or the last finish,
    // as 64 lower-case hexadecimal digits; the stream then starts again empty.
    QString finishHex();
    // The same digest as its 32 bytes.
    QByteArray finish();

private:
    // libcrypto's SHA-256 state, kept opaque so that no header outside the
    // platform layer sees libcrypto's.
    alignas(16) unsigned char m_state[128];
};

} // namespace davu
