/*
 * Hashes and checks account passwords with libsodium's crypto_pwhash string format, initialising
 * the library before each use. The random dummy hash is made with HashPassword's interactive
 * limits and cached, so checking against it costs the same as checking against a hash that
 * HashPassword made.
 */
#include "core/shell/PasswordHash.h"

#include <QByteArray>

#include <sodium.h>

#include <stdexcept>

namespace {

// sodium_init is thread-safe and idempotent; a static makes it run once per process.
void ensureSodium()
{
    // A failed initialisation is cached too, so every later call throws.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

} // namespace

QString HashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    // The stored string is plain ASCII, so Latin-1 keeps it byte for byte.
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& password, const QString& hash)
{
    ensureSodium();
    const QByteArray stored = hash.toLatin1();
    // crypto_pwhash_str_verify needs a NUL-terminated string that fits its buffer size.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

const QString& DummyPasswordHash()
{
    static const QString hash = [] {
        ensureSodium();
        QByteArray secret(32, Qt::Uninitialized);
        randombytes_buf(secret.data(), size_t(secret.size()));
        // The random bytes are turned into base64 so they can go through the same QString path as
        // a typed password.
        return HashPassword(QString::fromLatin1(secret.toBase64()));
    }();
    return hash;
}
