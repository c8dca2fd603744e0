#pragma once
// The openssl command's test server ("openssl s_server") on 127.0.0.1, a port the system picks,
// for tests of TLS clients against an implementation other than their own: the chain (leaf
// first) and key written to files, the caller's options added (protocol versions, ciphers, -www).
// Serves a bounded count of connections; the child is stopped by its id in the destructor.
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

struct TestCertificate;

class OpenSslServer
{
public:
    // folder: where the chain and key files go (a test's own temporary folder).
    OpenSslServer(const std::vector<const TestCertificate*>& chain, const std::string& folder, const std::vector<std::string>& options);
    ~OpenSslServer();
    OpenSslServer(const OpenSslServer&) = delete;
    OpenSslServer& operator=(const OpenSslServer&) = delete;

    // 0 when the server did not start (its output then says why).
    uint16_t Port() const { return m_Port; }
    const std::string& Output() const { return m_Output; }

private:
    pid_t m_Child = -1;
    int m_Stdout = -1;
    uint16_t m_Port = 0;
    std::string m_Output;
};
