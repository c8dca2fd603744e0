#pragma once
// Which outside addresses the start-up services use. A downloaded configuration chooses the
// server that then receives the player's whole record, so addresses are held to what they must
// be: a fetched address is https (the certificate checked by the transport), or http only to a
// loopback host; a server text is a bare host name or address with an optional port, nothing
// else. Pure functions on UTF-8 text; any thread.
#include <string>
#include <string_view>

namespace Game::ServiceAddress
{
// The host is "localhost", an address in 127.0.0.0/8 or "::1" (brackets allowed).
bool IsLoopbackHost(std::string_view host);
// "https://<host>[:port][/...]", or "http://" to a loopback host; no user part, no blanks. False
// with the reason.
bool IsFetchable(std::string_view url, std::string& reason);
// "<host>[:port]": a host name (labels of letters, digits and "-", dot-separated, at most 253
// characters), an IPv4 address or a bracketed IPv6 address; port 1 to 65535. False with the
// reason.
bool IsServerText(std::string_view text, std::string& reason);
} // namespace Game::ServiceAddress
