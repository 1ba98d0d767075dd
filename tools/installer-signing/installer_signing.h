#pragma once

// Signing installers the way the updater checks them: the program's bytes,
// an Ed25519 signature of them, then the signature mark. For test
// installers and release builds; the updater itself never signs.

#include <string>
#include <string_view>

namespace ostinar::signing {

struct KeyPair {
    std::string privatePem;
    std::string publicPem;
};

// A fresh Ed25519 key pair; throws std::runtime_error when none can be made.
KeyPair generateKeyPair();

// `program` followed by its signature with `privatePem` and the mark;
// throws std::runtime_error when the key cannot sign.
std::string signProgram(std::string_view program, const std::string& privatePem);

}  // namespace ostinar::signing
