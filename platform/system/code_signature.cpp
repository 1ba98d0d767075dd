/*
 * Checks an Ed25519 signature carried at the end of a byte string and returns the bytes before it
 * when a key in the given folder verifies them. The input is read as program, signature and mark,
 * in that order. Each .pem file in the folder is tried in turn until one key fits; files that
 * yield no usable key are passed over. The folder setting at the end is shared state, read and
 * replaced under one mutex.
 */
#include "platform/system/code_signature.h"

#include "platform/folders/regular_file.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <mutex>

namespace ostinar {

namespace {

std::mutex folderMutex;
std::optional<std::filesystem::path> folderOverride;

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

KeyPtr readPublicKey(const std::filesystem::path& file) {
    // A public key is a few lines of text.
    constexpr std::uint64_t kMaxKeyFileBytes = 64 * 1024;
    const std::string pem = readRegularFile(file, kMaxKeyFileBytes).bytes.value_or("");
    // The BIO reads the memory of `pem` without copying it, so `pem` must outlive it; being
    // declared first, it is destroyed last.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())), &BIO_free);
    if (!bio) return {nullptr, &EVP_PKEY_free};
    KeyPtr key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) key.reset();
    return key;
}

bool verifies(EVP_PKEY* key, std::string_view program, std::string_view signature) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes the whole message in one call and no separate digest, hence the null digest
    // type. Failure may be 0 or negative, so only a result of exactly 1 counts.
    return context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key) == 1 &&
           EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                            signature.size(), reinterpret_cast<const unsigned char*>(program.data()),
                            program.size()) == 1;
}

}  // namespace

std::optional<std::string> verifiedProgram(std::string_view signedBytes,
                                           const std::filesystem::path& trustFolder) {
    // The length test also keeps the subtraction below from wrapping.
    if (signedBytes.size() < kSignatureBytes + kSignatureMark.size() ||
        !signedBytes.ends_with(kSignatureMark))
        return std::nullopt;
    const std::string_view program =
        signedBytes.substr(0, signedBytes.size() - kSignatureMark.size() - kSignatureBytes);
    const std::string_view signature = signedBytes.substr(program.size(), kSignatureBytes);
    std::error_code error;
    // A folder that cannot be opened or listed ends the loop, and the answer is nothing.
    for (std::filesystem::directory_iterator entry(trustFolder, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->path().extension() != ".pem" || !entry->is_regular_file(error)) continue;
        const KeyPtr key = readPublicKey(entry->path());
        if (key && verifies(key.get(), program, signature)) return std::string(program);
    }
    return std::nullopt;
}

std::filesystem::path trustedKeysFolder() {
    std::lock_guard<std::mutex> lock(folderMutex);
    return folderOverride.value_or(std::filesystem::path(OSTINAR_TRUSTED_KEYS_FOLDER));
}

void setTrustedKeysFolderForTesting(std::optional<std::filesystem::path> folder) {
    std::lock_guard<std::mutex> lock(folderMutex);
    folderOverride = std::move(folder);
}

}  // namespace ostinar
