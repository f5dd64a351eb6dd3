#include "HashStream.h"

// The plain SHA-256 calls run the processor's SHA instructions with none of
// the provider set-up (configuration file, algorithm fetch) of the EVP layer.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/sha.h>

#include <cstring>

namespace davu {

namespace {
static_assert(sizeof(SHA256_CTX) <= 128, "HashStream's state holds libcrypto's");

SHA256_CTX* context(unsigned char* state)
{
    return reinterpret_cast<SHA256_CTX*>(state);
}
} // namespace

HashStream::HashStream()
{
    SHA256_Init(context(m_state));
}

void HashStream::add(QByteArrayView bytes)
{
    add(bytes.data(), std::size_t(bytes.size()));
}

void HashStream::add(const void* data, std::size_t size)
{
    if (size > 0)
        SHA256_Update(context(m_state), data, size);
}

QByteArray HashStream::finish()
{
    QByteArray digest(SHA256_DIGEST_LENGTH, Qt::Uninitialized);
    SHA256_Final(reinterpret_cast<unsigned char*>(digest.data()), context(m_state));
    SHA256_Init(context(m_state));
    return digest;
}

QString HashStream::finishHex()
{
    return QString::fromLatin1(finish().toHex());
}

} // namespace davu
