/*
 * Seals and opens settings values with AES-256-GCM through OpenSSL's EVP interface. encryptBytes
 * seals with a given key and IV. encryptWithKey draws a random IV for it, encryptStringWithIv
 * passes the caller's IV, and the pass-phrase forms first turn the phrase into a key with
 * passphraseKey. decryptWithKey splits the blob that encryptBytes builds and checks the tag before
 * it returns any text; looksEncrypted applies only its Base64 and size tests. Calls share no
 * state, and each call owns its own cipher context.
 */
#include "core/base/crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <memory>

namespace {

// Must be the same on both sides: the IV length is set explicitly on every context, and it is also
// the offset of the ciphertext inside the stored blob.
constexpr int kIvLength = 12;
// The tag closes the blob, so any stored value is at least 12 + 16 = 28 bytes long.
constexpr int kTagLength = 16;

// Lets every early return below free the cipher context without a separate cleanup path.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Returns Base64 of iv|ciphertext|tag, or the empty text when the key is not 32 bytes, the IV is
// not 12 bytes or any OpenSSL step fails. Example: a 5-byte UTF-8 text gives 12 + 5 + 16 = 33
// bytes, which is 44 Base64 characters. An empty plain text is not refused here; the public
// callers refuse it first.
QString encryptBytes(const QByteArray &plain, const QByteArray &key, const QByteArray &iv)
{
    if (iv.size() != kIvLength || key.size() != 32)
        return QString();
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return QString();
    const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
    const auto *i = reinterpret_cast<const unsigned char *>(iv.constData());
    // Two-step setup: the cipher is chosen without key or IV, so that the IV length can be set
    // before the key and IV are loaded by the second init.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kIvLength, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, i) != 1)
        return QString();

    // GCM writes as many bytes as it reads, so the extra 32 bytes are only headroom.
    QByteArray out(plain.size() + 32, '\0');
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    int len = 0;
    if (EVP_EncryptUpdate(ctx.get(), o, &len,
                          reinterpret_cast<const unsigned char *>(plain.constData()),
                          plain.size()) != 1)
        return QString();
    int total = len;
    // For GCM the final call adds no bytes but completes the tag, and the tag can only be read
    // after it.
    if (EVP_EncryptFinal_ex(ctx.get(), o + total, &len) != 1)
        return QString();
    total += len;
    unsigned char tag[kTagLength];
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, tag) != 1)
        return QString();

    // This layout is the one decryptWithKey cuts apart with left, mid and right.
    QByteArray blob = iv;
    blob.append(out.constData(), total);
    blob.append(reinterpret_cast<const char *>(tag), kTagLength);
    return QString::fromLatin1(blob.toBase64());
}

} // namespace

// A single SHA-256 of the UTF-8 bytes always gives 32 bytes, so the result passes the key-size
// checks of the raw-key functions.
QByteArray passphraseKey(QString passphrase)
{
    const QByteArray utf8 = passphrase.toUtf8();
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(utf8.constData()), size_t(utf8.size()), digest);
    return QByteArray(reinterpret_cast<const char *>(digest), SHA256_DIGEST_LENGTH);
}

QString encryptString(QString text, QString passphrase)
{
    // An empty phrase gives the empty text without deriving any key.
    if (passphrase.isEmpty())
        return QString();
    return pryx::encryptWithKey(text, passphraseKey(passphrase));
}

QString decryptString(QString stored, QString passphrase)
{
    // As in encryptString, an empty phrase is refused before any key is derived.
    if (passphrase.isEmpty())
        return QString();
    return pryx::decryptWithKey(stored, passphraseKey(passphrase));
}

namespace pryx {

QString encryptWithKey(const QString &text, const QByteArray &key)
{
    // Refusing empty text means an empty result always stands for "nothing" or a failure. Each
    // call draws a fresh IV, so the same text under the same key gives a different result every
    // time.
    if (text.isEmpty() || key.size() != 32)
        return QString();
    QByteArray iv(kIvLength, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), kIvLength) != 1)
        return QString();
    return encryptBytes(text.toUtf8(), key, iv);
}

QString decryptWithKey(const QString &stored, const QByteArray &key)
{
    if (stored.isEmpty() || key.size() != 32)
        return QString();
    // Strict Base64: anything else is not one of our values.
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // False when decoding stopped at a character outside strict Base64.
    if (!decoded)
        return QString();
    const QByteArray blob = *decoded;
    // A blob shorter than 28 bytes cannot hold both the IV and the tag.
    if (blob.size() < kIvLength + kTagLength)
        return QString();
    const QByteArray iv = blob.left(kIvLength);
    const QByteArray tag = blob.right(kTagLength);
    // For a blob of exactly 28 bytes the ciphertext is empty, and the result is then the empty
    // text, the same as a failure.
    const QByteArray cipher = blob.mid(kIvLength, blob.size() - kIvLength - kTagLength);

    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return QString();
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kIvLength, nullptr) != 1
        || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(iv.constData())) != 1)
        return QString();

    QByteArray out(cipher.size() + 32, '\0');
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    int len = 0;
    if (EVP_DecryptUpdate(ctx.get(), o, &len,
                          reinterpret_cast<const unsigned char *>(cipher.constData()),
                          cipher.size()) != 1)
        return QString();
    int total = len;
    // The ctrl call takes a writable pointer, so the const tag is copied first.
    QByteArray tagCopy = tag;
    // The expected tag must be set before the final call, because the final call is where GCM
    // verifies it.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tagCopy.data()) != 1)
        return QString();
    if (EVP_DecryptFinal_ex(ctx.get(), o + total, &len) != 1)
        return QString();   // tag mismatch: altered text or another key
    total += len;
    // The decrypted bytes are the UTF-8 of the original text.
    return QString::fromUtf8(out.constData(), total);
}

// Checks only the shape: a plain value that happens to be strict Base64 of 28 or more bytes also
// passes. The empty text decodes to no bytes and gives false.
bool looksEncrypted(const QString &stored)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        stored.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    return decoded && (*decoded).size() >= kIvLength + kTagLength;
}

QByteArray randomKey()
{
    // Callers test for failure with isEmpty, not with the size.
    QByteArray key(32, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), key.size()) != 1)
        return QByteArray();
    return key;
}

QString encryptStringWithIv(const QString &text, const QString &passphrase, const QByteArray &iv)
{
    if (text.isEmpty() || passphrase.isEmpty())
        return QString();
    // The IV is checked by encryptBytes; any IV that is not 12 bytes gives the empty text.
    return encryptBytes(text.toUtf8(), passphraseKey(passphrase), iv);
}
} // namespace pryx
