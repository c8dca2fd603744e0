#pragma once
// Certificates and keys for TLS tests, made at test time with the library's writer (nothing is
// kept in the tree): a root, an intermediate, leaves for "localhost" and 127.0.0.1 under it, an
// expired leaf, a leaf not valid until 2090, a SHA-1-signed leaf, a leaf with an RSA-1024 key, a
// self-signed leaf, a second unrelated root, client leaves
// under each root; an encrypted PKCS#8 key from the openssl command; an anchor file holding the
// test root. EC P-256 keys, SHA-256 signatures unless named otherwise. Made once per process.
#include <cstdint>
#include <string>
#include <vector>

struct TestCertificate
{
    std::vector<uint8_t> der;
    std::string pem;
    std::string keyPem;          // its private key, unencrypted ("EC PRIVATE KEY" unless named)
    std::vector<uint8_t> keyDer;
};

struct TestCertificates
{
    TestCertificate root;
    TestCertificate intermediate;
    TestCertificate localhostLeaf;   // CN=localhost, under the intermediate
    TestCertificate ipLeaf;          // CN=127.0.0.1, the address and its text as alternative names
    TestCertificate expiredLeaf;     // CN=localhost, valid 2000-2001
    TestCertificate notYetValidLeaf; // CN=localhost, valid 2090-2099
    TestCertificate sha1Leaf;        // CN=localhost, signed with SHA-1
    TestCertificate rsa1024Leaf;     // CN=localhost, an RSA-1024 key ("RSA PRIVATE KEY")
    TestCertificate selfSignedLeaf;  // CN=localhost, its own issuer
    TestCertificate otherRoot;
    TestCertificate clientLeaf;      // CN=test client, under the root
    TestCertificate otherClientLeaf; // CN=other client, under the other root

    std::string encryptedKeyPem;     // localhostLeaf's key, PKCS#8 encrypted with kKeyPassword
    std::string anchorFile;          // a PEM file holding root only
    std::string anchorFolder;

    static constexpr const char* kKeyPassword = "test-password";
};

const TestCertificates& GetTestCertificates();
