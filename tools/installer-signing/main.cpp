// sign-installer keygen <private.pem> <public.pem>
// sign-installer sign <private.pem> <program> <signed output>
//
// Makes the key pair whose public half goes into the updater's trust folder,
// and signs an installer with its private half.

#include "tools/installer-signing/installer_signing.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes, bool secret = false) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // A private key is readable by its owner only, before it is written.
    if (secret && out)
        std::filesystem::permissions(
            path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    out << bytes;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    try {
        if (command == "keygen" && argc == 4) {
            const ostinar::signing::KeyPair keys = ostinar::signing::generateKeyPair();
            writeFile(argv[2], keys.privatePem, true);
            writeFile(argv[3], keys.publicPem);
            return 0;
        }
        if (command == "sign" && argc == 5) {
            writeFile(argv[4], ostinar::signing::signProgram(readFile(argv[3]), readFile(argv[2])));
            return 0;
        }
    } catch (const std::exception& error) {
        std::cerr << "sign-installer: " << error.what() << "\n";
        return 1;
    }
    std::cerr << "usage: sign-installer keygen <private.pem> <public.pem>\n"
                 "       sign-installer sign <private.pem> <program> <signed output>\n";
    return 2;
}
