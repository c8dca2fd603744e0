#pragma once
// The trust anchors of the session's HTTPS: the system's CA bundle, read once (the same file the
// engine's TLS module reads) into a store every connection shares; tests point it at a file of
// their own before first use. Any thread.
#include <memory>

struct x509_store_st;

namespace URLSessionAnchors
{
inline constexpr const char* kDefaultAnchorFile = "/etc/ssl/certs/ca-certificates.crt";

// The anchors, an empty store when the file held none that parsed.
std::shared_ptr<x509_store_st> Get();
// Tests: read anchors from path instead (null restores the system file); drops anchors read.
// Connections already open keep theirs.
void SetAnchorFileForTests(const char* path);
} // namespace URLSessionAnchors
