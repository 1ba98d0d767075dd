#include "tools/installer-signing/installer_signing.h"

#include "platform/system/code_signature.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <stdexcept>

namespace ostinar::signing {

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using BioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;

std::string bioText(BIO* bio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return std::string(data, std::size_t(size));
}

}  // namespace

KeyPair generateKeyPair() {
    KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
    BioPtr privateBio(BIO_new(BIO_s_mem()), &BIO_free), publicBio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!key || !privateBio || !publicBio ||
        PEM_write_bio_PrivateKey(privateBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
        PEM_write_bio_PUBKEY(publicBio.get(), key.get()) != 1)
        throw std::runtime_error("cannot make an Ed25519 key pair");
    return {bioText(privateBio.get()), bioText(publicBio.get())};
}

std::string signProgram(std::string_view program, const std::string& privatePem) {
    BioPtr bio(BIO_new_mem_buf(privatePem.data(), int(privatePem.size())), &BIO_free);
    KeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::string signature(kSignatureBytes, '\0');
    std::size_t size = signature.size();
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519 || !context ||
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(program.data()), program.size()) != 1 ||
        size != kSignatureBytes)
        throw std::runtime_error("cannot sign with this key");
    return std::string(program) + signature + std::string(kSignatureMark);
}

}  // namespace ostinar::signing
