#include "updater/tls_context.h"

#include <Poco/Net/RejectCertificateHandler.h>
#include <Poco/Net/SSLManager.h>

#include <mutex>

namespace Corvane {

namespace {

// Without a handler of its own, the TLS library would make one that asks
// on the console whether to accept a certificate it could not verify.
void installRejectingHandler(const Poco::Net::Context::Ptr& context) {
    static std::once_flag once;
    std::call_once(once, [&] {
        Poco::Net::initializeSSL();
        Poco::Net::SSLManager::InvalidCertificateHandlerPtr reject(
            new Poco::Net::RejectCertificateHandler(false));
        Poco::Net::SSLManager::instance().initializeClient(nullptr, reject, context);
    });
}

}  // namespace

Poco::Net::Context::Ptr MakeClientContext(const TlsSettings& settings) {
    Poco::Net::Context::Params params;
    params.caLocation = settings.caLocation;
    params.loadDefaultCAs = settings.caLocation.empty();
    params.verificationMode = Poco::Net::Context::VERIFY_RELAXED;
    Poco::Net::Context::Ptr context(new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, params));
    installRejectingHandler(context);
    return context;
}

}  // namespace Corvane
