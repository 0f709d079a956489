#pragma once

#include <QString>

// Account passwords are kept only as Argon2id hashes (libsodium's crypto_pwhash_str format).
QString HashPassword(const QString& password);
bool VerifyPassword(const QString& password, const QString& hash);
