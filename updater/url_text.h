#pragma once

// Text rules for the addresses the updater is given: the default scheme,
// and the forms of an address or of an error text that may be logged, which
// never hold the password of the address's user information.

#include <string>
#include <string_view>

namespace Corvane {

// The scheme in front of "://" (or ":/"), lower-cased; empty when the text
// starts with none, as in "host:8080/path" or "host/path".
std::string UrlScheme(std::string_view url);

// The address with "http://" in front when it has no scheme: a server
// address without one is a plain HTTP address.
std::string WithDefaultScheme(std::string_view url);

// The password of the address's user information, as written in it; empty
// when there is none.
std::string UrlPassword(std::string_view url);

// The address without the password of its user information: at most the
// user name is kept ("http://user@host/...").
std::string LoggedUrl(std::string_view url);

// `text` (an error message that may quote `url` or parts of it) with every
// copy of the address in its logged form and any other copy of its
// password, raw or percent-decoded, masked.
std::string LoggedText(std::string text, std::string_view url);

}  // namespace Corvane
