#pragma once

// The client side of TLS: every "https" connection checks the server's
// certificate chain and that the certificate names the host; a certificate
// that fails is refused, never asked about.

#include <Poco/Net/Context.h>

#include <string>

namespace Corvane {

struct TlsSettings {
    // PEM file or folder of trusted certificates; empty: the system's.
    std::string caLocation;
};

Poco::Net::Context::Ptr MakeClientContext(const TlsSettings& settings);

}  // namespace Corvane
