#pragma once

#include <QString>

// Account passwords are kept only as Argon2id hashes (libsodium's crypto_pwhash_str format).
QString HashPassword(const QString& password);
bool VerifyPassword(const QString& password, const QString& hash);
// The hash of a random password nobody knows, made once per process at the cost of the stored
// ones. A lookup that finds no account checks the typed password against it, so that it takes
// as long as one that finds the name.
const QString& DummyPasswordHash();
