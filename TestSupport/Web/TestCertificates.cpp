/*
 * Builds one set of keys, certificates and files on the first call of GetTestCertificates and
 * returns the same set afterwards. MakeAll generates the keys, has Make sign each certificate with
 * its issuer's key, then writes the anchor file and has openssl encrypt one key. Failures of the
 * library calls abort the process, so a test never sees a half-made certificate. A static owner
 * removes the folder and the set at process exit.
 */
#include "TestSupport/Web/TestCertificates.h"

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/ecp.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pem.h>
#include <mbedtls/oid.h>
#include <mbedtls/pk.h>
#include <mbedtls/rsa.h>
#include <mbedtls/x509_crt.h>


#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// The random source for the keys and signatures. The drbg keeps a pointer to the entropy member
// for later reseeding, so a Generator must stay where it was built, and the drbg is freed first.
struct Generator
{
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    Generator()
    {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
        if (mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, nullptr, 0) != 0)
            std::abort();
    }
    ~Generator()
    {
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
    }
};

// Owns a library key context that the destructor frees, so it is passed by reference and not
// copied. The first constructor makes a P-256 key, the second an RSA key.
struct Key
{
    mbedtls_pk_context pk;
    explicit Key(Generator& rng)
    {
        mbedtls_pk_init(&pk);
        if (mbedtls_pk_setup(&pk, mbedtls_pk_info_from_type(MBEDTLS_PK_ECKEY)) != 0 ||
            mbedtls_ecp_gen_key(MBEDTLS_ECP_DP_SECP256R1, mbedtls_pk_ec(pk), mbedtls_ctr_drbg_random, &rng.drbg) != 0)
            std::abort();
    }
    // An RSA key of the given bits.
    Key(Generator& rng, unsigned bits)
    {
        mbedtls_pk_init(&pk);
        if (mbedtls_pk_setup(&pk, mbedtls_pk_info_from_type(MBEDTLS_PK_RSA)) != 0 ||
            mbedtls_rsa_gen_key(mbedtls_pk_rsa(pk), mbedtls_ctr_drbg_random, &rng.drbg, bits, 65537) != 0)
            std::abort();
    }
    ~Key() { mbedtls_pk_free(&pk); }
};

// Filled by position, with defaults for what is left out. A caller that sets a late field must
// spell out those before it, as ipLeaf does to reach altNames.
struct Spec
{
    const char* subject;
    bool ca;
    mbedtls_md_type_t md = MBEDTLS_MD_SHA256;
    const char* notBefore = "20200101000000";
    const char* notAfter = "20991231235959";
    std::vector<uint8_t> altNames = {}; // the subjectAltName extension's value (DER), when any
};

// A subjectAltName value for an IPv4 address: the address (iPAddress, which address checks read)
// and its text as a name (dNSName, which name checks read).
std::vector<uint8_t> AddressAltNames(const char* text, const uint8_t (&address)[4])
{
    const size_t length = std::strlen(text);
    std::vector<uint8_t> names = {0x30, uint8_t(2 + length + 6), 0x82, uint8_t(length)};
    names.insert(names.end(), text, text + length);
    names.insert(names.end(), {0x87, 4, address[0], address[1], address[2], address[3]});
    return names;
}

std::string Pem(const char* label, const std::vector<uint8_t>& der)
{
    std::string header = std::string("-----BEGIN ") + label + "-----\n";
    std::string footer = std::string("-----END ") + label + "-----\n";
    // Base64 grows the data by a third and adds line breaks; twice the size plus 200 leaves room
    // for these and the two label lines.
    std::vector<unsigned char> out(der.size() * 2 + 200);
    size_t written = 0;
    if (mbedtls_pem_write_buffer(header.c_str(), footer.c_str(), der.data(), der.size(), out.data(), out.size(), &written) != 0)
        std::abort();
    // The library's count includes the closing zero byte, which the string must not contain.
    return std::string(reinterpret_cast<const char*>(out.data()), written - 1);
}

std::vector<uint8_t> KeyDer(Key& key)
{
    std::vector<uint8_t> buffer(4096);
    int written = mbedtls_pk_write_key_der(&key.pk, buffer.data(), buffer.size());
    if (written <= 0)
        std::abort();
    // The library writes DER at the end of the buffer, so the result is its last written bytes,
    // not its first.
    return std::vector<uint8_t>(buffer.end() - written, buffer.end());
}

// Signs subject's key with issuer's; issuerName is the issuer's subject.
TestCertificate Make(Generator& rng, Key& subjectKey, Key& issuerKey, const char* issuerName, const Spec& spec, int serialNumber)
{
    mbedtls_x509write_cert writer;
    mbedtls_x509write_crt_init(&writer);
    mbedtls_mpi serial;
    mbedtls_mpi_init(&serial);
    mbedtls_mpi_lset(&serial, serialNumber);
    mbedtls_x509write_crt_set_version(&writer, MBEDTLS_X509_CRT_VERSION_3);
    mbedtls_x509write_crt_set_md_alg(&writer, spec.md);
    mbedtls_x509write_crt_set_subject_key(&writer, &subjectKey.pk);
    mbedtls_x509write_crt_set_issuer_key(&writer, &issuerKey.pk);
    // The chain of && stops at the first failure, and the later steps run only while ok holds. A
    // CA gets a path length of 2, which permits the one intermediate used here; a leaf gets -1, no
    // limit written.
    bool ok = mbedtls_x509write_crt_set_subject_name(&writer, spec.subject) == 0 &&
              mbedtls_x509write_crt_set_issuer_name(&writer, issuerName) == 0 && mbedtls_x509write_crt_set_serial(&writer, &serial) == 0 &&
              mbedtls_x509write_crt_set_validity(&writer, spec.notBefore, spec.notAfter) == 0 &&
              mbedtls_x509write_crt_set_basic_constraints(&writer, spec.ca ? 1 : 0, spec.ca ? 2 : -1) == 0;
    if (ok && !spec.altNames.empty())
        ok = mbedtls_x509write_crt_set_extension(&writer, MBEDTLS_OID_SUBJECT_ALT_NAME, MBEDTLS_OID_SIZE(MBEDTLS_OID_SUBJECT_ALT_NAME), 0,
                                                 spec.altNames.data(), spec.altNames.size()) == 0;
    if (ok && spec.ca)
        ok = mbedtls_x509write_crt_set_key_usage(&writer, MBEDTLS_X509_KU_KEY_CERT_SIGN | MBEDTLS_X509_KU_CRL_SIGN) == 0;
    std::vector<uint8_t> buffer(4096);
    // Signing happens here, with the issuer's key. A failed setup becomes -1, so both contexts are
    // freed before the single check below. As in KeyDer, the bytes lie at the buffer's end.
    int written = ok ? mbedtls_x509write_crt_der(&writer, buffer.data(), buffer.size(), mbedtls_ctr_drbg_random, &rng.drbg) : -1;
    mbedtls_mpi_free(&serial);
    mbedtls_x509write_crt_free(&writer);
    if (written <= 0)
        std::abort();
    TestCertificate made;
    made.der.assign(buffer.end() - written, buffer.end());
    made.pem = Pem("CERTIFICATE", made.der);
    made.keyDer = KeyDer(subjectKey);
    // The label has to match the DER form, which differs between RSA and EC keys.
    made.keyPem = Pem(mbedtls_pk_get_type(&subjectKey.pk) == MBEDTLS_PK_RSA ? "RSA PRIVATE KEY" : "EC PRIVATE KEY", made.keyDer);
    return made;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// openssl turns the plain key into PKCS#8 encrypted with the password (PBES2, 3DES, HMAC-SHA1:
// the forms the library decrypts).
std::string EncryptKey(const std::string& folder, const std::string& keyPem)
{
    // The command reads its input from a file, so the plain key is in the folder while it runs and
    // is removed after success. When the command fails the result is an empty string, not an
    // abort.
    WriteAll(folder + "/plain.pem", keyPem);
    std::string command = "openssl pkcs8 -topk8 -v2 des3 -v2prf hmacWithSHA1 -passout pass:" + std::string(TestCertificates::kKeyPassword) +
                          " -in " + folder + "/plain.pem -out " + folder + "/encrypted.pem 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return {};
    std::remove((folder + "/plain.pem").c_str());
    return ReadAll(folder + "/encrypted.pem");
}

// An issuer's name must equal the subject of the certificate whose key signs, or the chain does
// not link; hence the shared name constants. The last argument is the serial number, different for
// each certificate: 1 to 12 are taken, so a new one starts at 13.
TestCertificates* MakeAll()
{
    auto* made = new TestCertificates();
    Generator rng;
    Key rootKey(rng), intermediateKey(rng), leafKey(rng), ipKey(rng), expiredKey(rng), sha1Key(rng), selfKey(rng), otherRootKey(rng),
        clientKey(rng), otherClientKey(rng), futureKey(rng), rsa1024Key(rng, 1024);
    const char* rootName = "CN=Trelm Test Root,O=Trelm Tests";
    const char* intermediateName = "CN=Trelm Test Intermediate,O=Trelm Tests";
    const char* otherRootName = "CN=Trelm Other Root,O=Trelm Tests";
    made->root = Make(rng, rootKey, rootKey, rootName, {rootName, true}, 1);
    made->intermediate = Make(rng, intermediateKey, rootKey, rootName, {intermediateName, true}, 2);
    made->localhostLeaf = Make(rng, leafKey, intermediateKey, intermediateName, {"CN=localhost", false}, 3);
    made->ipLeaf = Make(rng, ipKey, intermediateKey, intermediateName,
                        {"CN=127.0.0.1", false, MBEDTLS_MD_SHA256, "20200101000000", "20991231235959", AddressAltNames("127.0.0.1", {127, 0, 0, 1})}, 4);
    made->expiredLeaf = Make(rng, expiredKey, intermediateKey, intermediateName, {"CN=localhost", false, MBEDTLS_MD_SHA256, "20000101000000", "20011231235959"}, 5);
    made->sha1Leaf = Make(rng, sha1Key, intermediateKey, intermediateName, {"CN=localhost", false, MBEDTLS_MD_SHA1}, 6);
    made->selfSignedLeaf = Make(rng, selfKey, selfKey, "CN=localhost", {"CN=localhost", false}, 7);
    made->notYetValidLeaf = Make(rng, futureKey, intermediateKey, intermediateName, {"CN=localhost", false, MBEDTLS_MD_SHA256, "20900101000000", "20991231235959"}, 11);
    made->rsa1024Leaf = Make(rng, rsa1024Key, intermediateKey, intermediateName, {"CN=localhost", false}, 12);
    made->otherRoot = Make(rng, otherRootKey, otherRootKey, otherRootName, {otherRootName, true}, 8);
    made->clientLeaf = Make(rng, clientKey, rootKey, rootName, {"CN=test client", false}, 9);
    made->otherClientLeaf = Make(rng, otherClientKey, otherRootKey, otherRootName, {"CN=other client", false}, 10);

    // mkdtemp replaces the X's in place, so this has to be a writable array and not a pointer to a
    // literal.
    char folder[] = "/tmp/trelm-test-certificates-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        std::abort();
    made->anchorFolder = folder;
    made->anchorFile = made->anchorFolder + "/anchors.pem";
    WriteAll(made->anchorFile, made->root.pem);
    made->encryptedKeyPem = EncryptKey(made->anchorFolder, made->localhostLeaf.keyPem);
    return made;
}

struct Cleanup
{
    TestCertificates* made = nullptr;
    ~Cleanup()
    {
        if (made == nullptr)
            return;
        // Tests add their own files beside the anchors.
        std::error_code ignored;
        // The overload with an error code does not throw for file system errors, which matters in
        // a destructor that runs at process exit.
        std::filesystem::remove_all(made->anchorFolder, ignored);
        delete made;
    }
};
} // namespace

const TestCertificates& GetTestCertificates()
{
    // Initialised once, even when several threads make the first call. The returned reference
    // holds until static objects are destroyed.
    static Cleanup cleanup{MakeAll()};
    return *cleanup.made;
}
