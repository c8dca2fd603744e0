/*
 * Exercises the error state, private keys, certificate lists, PEM decoding and random bytes
 * through direct calls, without a socket or a TLS context. Certificates and keys come from one
 * shared set of test certificates, against which results are compared byte for byte. The error
 * state is sticky: after a failure the entries tested here refuse to work, so tests make a new
 * state before each step that must start clean. Expected codes are written as numbers: 1 is an
 * invalid argument, 2 an invalid format, 3 an invalid password and 5 a buffer that is too small.
 */
#include "Modules/TLS/TLSCertificates.h"
#include "Modules/TLS/TLSErrorState.h"
#include "Modules/TLS/TLSGlobalState.h"
#include "Modules/TLS/TLSKeys.h"
#include "Modules/TLS/TLSPem.h"
#include "TestSupport/Web/TestCertificates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A state that already holds an error, for checking that entries refuse to run.
TLSErrorState Dirty()
{
    TLSErrorState es = TLS::CreateErrorState();
    TLS::RaiseError(&es, kTLSErrorInternal);
    return es;
}

TEST(TLSErrorStateTests, CreatedCleanAndTheFirstErrorWins)
{
    TLSErrorState es = TLS::CreateErrorState();
    // The expected values are literals, so a change to the state's initial contents shows up here.
    EXPECT_EQ(es.magic, 0x06CBFAC7u);
    EXPECT_EQ(es.code, 0u);
    EXPECT_EQ(es.reserved, 0);
    TLS::RaiseError(&es, kTLSErrorInvalidFormat);
    TLS::RaiseError(&es, kTLSErrorBufferOverflow);
    EXPECT_EQ(es.code, 2u);
    // A null state must be tolerated; this passes if the call returns.
    TLS::RaiseError(nullptr, 1);
}

// Each call gets arguments that would be valid with a clean state, or nearly so, and must give its
// failure value because of the state alone.
TEST(TLSErrorStateTests, EveryEntryWithADirtyStateReturnsItsFailureValue)
{
    const TestCertificates& certs = GetTestCertificates();
    TLSErrorState clean = TLS::CreateErrorState();
    // The list is made with a separate clean state, so the calls below have a real list holding
    // one certificate to refuse.
    TLSCertificateList* list = TLS::ParseCertificateList(certs.root.der.data(), certs.root.der.size(), &clean);
    ASSERT_NE(list, nullptr);
    TLSErrorState es = Dirty();
    uint8_t out[64] = {};
    EXPECT_EQ(TLS::ParsePrivateKey(certs.root.keyDer.data(), certs.root.keyDer.size(), nullptr, 0, &es), nullptr);
    EXPECT_EQ(TLS::ParsePrivateKeyPem(certs.root.keyPem.data(), certs.root.keyPem.size(), nullptr, 0, &es), nullptr);
    EXPECT_EQ(TLS::ParseCertificateList(certs.root.der.data(), certs.root.der.size(), &es), nullptr);
    EXPECT_EQ(TLS::CreateCertificateList(&es), nullptr);
    // Reference getters fail with the invalid reference, not with the null that the parse calls
    // above return.
    EXPECT_EQ(TLS::GetCertificateListRef(list, &es), TLSInvalid<TLSCertificateList>());
    EXPECT_EQ(TLS::GetCertificateAt(list, 0, &es), TLSInvalid<TLSCertificate>());
    EXPECT_EQ(TLS::GetCertificateCount(list, &es), 0u);
    EXPECT_EQ(TLS::AppendCertificatesPem(list, certs.root.pem.data(), certs.root.pem.size(), &es), 0u);
    // This call returns nothing, so its refusal is checked below by the count, which must still be
    // 1.
    TLS::AppendCertificateDer(list, certs.intermediate.der.data(), certs.intermediate.der.size(), &es);
    // The inner call uses the clean state so that a real certificate reaches the export; only the
    // export sees the dirty one.
    EXPECT_EQ(TLS::ExportCertificateDer(TLS::GetCertificateAt(list, 0, &clean), nullptr, 0, &es), 0u);
    EXPECT_EQ(TLS::PemToDer(out, sizeof(out), certs.root.pem.data(), certs.root.pem.size(), &es), 0u);
    EXPECT_EQ(TLS::GetCertificateCount(list, &clean), 1u);
    TLS::GenerateRandomBytes(out, sizeof(out), &es);
    // The buffer began as zeros and must still be zeros: no random byte may be written after a
    // refusal.
    EXPECT_EQ(std::vector<uint8_t>(out, out + 64), std::vector<uint8_t>(64, 0));
    // None of the refused calls may replace the first error.
    EXPECT_EQ(es.code, uint32_t(kTLSErrorInternal));
    TLS::FreeCertificateList(list);
}

// Code 3 must come back both for a missing password and for wrong ones. Several wrong passwords
// are tried because one can by chance decrypt to well-padded bytes that then fail as a key, which
// takes another path in ParsePrivateKey to the same code.
TEST(TLSKeyTests, PasswordsAreNeverMadeUp)
{
    const TestCertificates& certs = GetTestCertificates();
    ASSERT_FALSE(certs.encryptedKeyPem.empty()) << "the openssl command made no encrypted key";
    struct Case
    {
        const std::string* pem;
        const char* password;
        uint32_t code;
    } cases[] = {
        {&certs.localhostLeaf.keyPem, nullptr, 0},
        {&certs.encryptedKeyPem, nullptr, 3},
        {&certs.encryptedKeyPem, "wrong-password", 3},
        {&certs.encryptedKeyPem, "another-wrong-one", 3},
        {&certs.encryptedKeyPem, "x", 3},
        {&certs.encryptedKeyPem, TestCertificates::kKeyPassword, 0},
    };
    for (const Case& c : cases)
    {
        TLSErrorState es = TLS::CreateErrorState();
        TLSKey* key = TLS::ParsePrivateKeyPem(c.pem->data(), c.pem->size(), c.password, c.password ? std::strlen(c.password) : 0, &es);
        EXPECT_EQ(es.code, c.code) << (c.password ? c.password : "(none)");
        EXPECT_EQ(key != nullptr, c.code == 0);
        if (c.code == 3)
        {
            // The library's own error must be kept beside the module's code; a clean state has 0
            // here.
            EXPECT_NE(es.reserved, 0);
        }
        if (key != nullptr)
        {
            // The decrypted key is the leaf's own.
            uint8_t der[TLS::kMaxPrivateKeyDer];
            // The export moves the DER to the start of the buffer, so the first length bytes are
            // the whole key.
            uint64_t length = TLS::ExportPrivateKeyDer(key, der, sizeof(der), &es);
            EXPECT_EQ(std::vector<uint8_t>(der, der + length), certs.localhostLeaf.keyDer);
        }
        // The key is null in the failing cases, which FreeKey accepts.
        TLS::FreeKey(key);
    }
}

TEST(TLSKeyTests, BadKeyBytesAndArguments)
{
    TLSErrorState es = TLS::CreateErrorState();
    const uint8_t junk[] = {0x30, 0x03, 0x02, 0x01, 0x00};
    EXPECT_EQ(TLS::ParsePrivateKey(junk, sizeof(junk), nullptr, 0, &es), nullptr);
    // Code 2 and not 3: without signs of an encrypted key, a parse failure must not be blamed on
    // the password.
    EXPECT_EQ(es.code, 2u);
    es = TLS::CreateErrorState();
    // Length 0 is refused as an argument before the library sees the bytes, hence code 1.
    EXPECT_EQ(TLS::ParsePrivateKey(junk, 0, nullptr, 0, &es), nullptr);
    EXPECT_EQ(es.code, 1u);
    es = TLS::CreateErrorState();
    EXPECT_EQ(TLS::GetKeyRef(nullptr, &es), TLSInvalid<TLSKey>());
    EXPECT_EQ(es.code, 1u);
    TLS::FreeKey(nullptr);
}

// One state runs through the first half and is checked once at the end of it, so any error raised
// on the way would make the later calls fail as well.
TEST(TLSCertificateListTests, ListsCountIndexAndExport)
{
    const TestCertificates& certs = GetTestCertificates();
    TLSErrorState es = TLS::CreateErrorState();
    TLSCertificateList* list = TLS::CreateCertificateList(&es);
    EXPECT_EQ(TLS::GetCertificateCount(list, &es), 0u);
    // An index past the end gives the invalid reference but raises no error; the following calls
    // with the same state rely on that.
    EXPECT_EQ(TLS::GetCertificateAt(list, 0, &es), TLSInvalid<TLSCertificate>());
    TLS::AppendCertificateDer(list, certs.localhostLeaf.der.data(), certs.localhostLeaf.der.size(), &es);
    // Appends a certificate taken from the same list, so the list must cope with its own element
    // as the source. Index 1 must then export the same DER as the leaf.
    TLS::AppendCertificate(list, TLS::GetCertificateAt(list, 0, &es), &es);
    EXPECT_EQ(TLS::GetCertificateCount(list, &es), 2u);
    EXPECT_EQ(TLS::GetCertificateAt(list, 2, &es), TLSInvalid<TLSCertificate>());
    TLSCertificate* leaf = TLS::GetCertificateAt(list, 1, &es);
    // A null buffer with size 0 asks for the length, which then sizes the real buffer.
    uint64_t length = TLS::ExportCertificateDer(leaf, nullptr, 0, &es);
    EXPECT_EQ(length, certs.localhostLeaf.der.size());
    std::vector<uint8_t> out(length);
    EXPECT_EQ(TLS::ExportCertificateDer(leaf, out.data(), out.size(), &es), length);
    EXPECT_EQ(out, certs.localhostLeaf.der);
    EXPECT_EQ(es.code, 0u);
    // One byte too few must give 0 and code 5 rather than a shortened certificate.
    EXPECT_EQ(TLS::ExportCertificateDer(leaf, out.data(), length - 1, &es), 0u);
    EXPECT_EQ(es.code, 5u);
    es = TLS::CreateErrorState();
    // Ten bytes cannot hold a whole certificate, so both the append and the parse must report a
    // format error.
    TLS::AppendCertificateDer(list, out.data(), 10, &es);
    EXPECT_EQ(es.code, 2u);
    EXPECT_NE(es.reserved, 0);
    es = TLS::CreateErrorState();
    EXPECT_EQ(TLS::ParseCertificateList(out.data(), 10, &es), nullptr);
    EXPECT_EQ(es.code, 2u);
    TLS::FreeCertificateList(list);
    TLS::FreeCertificateList(nullptr);
}

// Runs each text through both PEM functions. They differ on purpose-built cases: white space alone
// is an empty success for AppendCertificatesPem but a format error for PemToDer, which needs a
// block.
TEST(TLSPemTests, BlocksWhiteSpaceAndBadMarkers)
{
    const TestCertificates& certs = GetTestCertificates();
    std::string corrupt = certs.intermediate.pem;
    // The line "-----BEGIN CERTIFICATE-----" and its newline take 28 characters, so index 40 lies
    // in the base64 body, where '*' is not a valid character.
    corrupt[40] = '*';
    struct Case
    {
        const char* name;
        std::string text;
        uint64_t count;
        uint32_t code;
    } cases[] = {
        {"two good blocks", certs.root.pem + certs.intermediate.pem, 2, 0},
        {"one good, one corrupt", certs.root.pem + corrupt, 1, 2},
        {"white space only", " \t\r\n\v\f", 0, 0},
        {"text without a block", "hello", 0, 2},
        {"END before BEGIN", "x\n-----END CERTIFICATE-----\n-----BEGIN CERTIFICATE", 0, 2},
        {"label without '-'", "-----BEGIN CERTIFICATE\n-----END ", 0, 2},
        {"label ending on END", "-----BEGIN X-\n-----END X-----", 0, 2},
    };
    for (const Case& c : cases)
    {
        // An exact-size heap copy, so ASan sees any read past the text.
        std::vector<char> text(c.text.begin(), c.text.end());
        TLSErrorState es = TLS::CreateErrorState();
        TLSCertificateList* list = TLS::CreateCertificateList(&es);
        EXPECT_EQ(TLS::AppendCertificatesPem(list, text.data(), text.size(), &es), c.count) << c.name;
        EXPECT_EQ(es.code, c.code) << c.name;
        // The count needs a new state, since a dirty one from the failed append would make it 0
        // whatever the list holds.
        EXPECT_EQ(TLS::GetCertificateCount(list, &(es = TLS::CreateErrorState())), c.count) << c.name;
        TLS::FreeCertificateList(list);
        uint8_t out[2048];
        es = TLS::CreateErrorState();
        uint64_t der = TLS::PemToDer(out, sizeof(out), text.data(), text.size(), &es);
        // The row's code is not used here: "one good, one corrupt" decodes cleanly because only
        // the first block is read. The rule checked is that length 0 and an error go together.
        EXPECT_EQ(der == 0, es.code != 0) << c.name;
    }
}

TEST(TLSPemTests, DecodesTheFirstBlockToTheCertificatesDer)
{
    const TestCertificates& certs = GetTestCertificates();
    std::string text = certs.root.pem + certs.intermediate.pem;
    // Base64 turns 4 characters into at most 3 bytes, so a buffer of the text's size is large
    // enough.
    std::vector<uint8_t> out(text.size());
    TLSErrorState es = TLS::CreateErrorState();
    uint64_t length = TLS::PemToDer(out.data(), out.size(), text.data(), text.size(), &es);
    out.resize(length);
    EXPECT_EQ(out, certs.root.der);
}

int s_Draws[8];
int s_DrawCount;
// Stands in for the generator: records the first 8 request sizes, counts all requests and fills
// the output with a known byte. Returning 0 reports success.
int CountingDraw(void*, unsigned char* output, size_t length)
{
    if (s_DrawCount < 8)
        s_Draws[s_DrawCount] = int(length);
    ++s_DrawCount;
    std::memset(output, 0xA5, length);
    return 0;
}

TEST(TLSRandomTests, DrawsInChunksOf1024)
{
    s_DrawCount = 0;
    // The replacement is global to the module, so it is undone right after the call, before an
    // ASSERT could leave the test early.
    TLS::SetRandomDrawForTests(&CountingDraw);
    std::vector<uint8_t> out(3000);
    TLSErrorState es = TLS::CreateErrorState();
    TLS::GenerateRandomBytes(out.data(), out.size(), &es);
    TLS::SetRandomDrawForTests(nullptr);
    EXPECT_EQ(es.code, 0u);
    ASSERT_EQ(s_DrawCount, 3);
    EXPECT_EQ(s_Draws[0], 1024);
    EXPECT_EQ(s_Draws[1], 1024);
    // 3000 - 2 * 1024 = 952, so the last draw asks only for what is left.
    EXPECT_EQ(s_Draws[2], 952);
    // The known byte in all 3000 places shows that the chunks join without gaps.
    EXPECT_EQ(out, std::vector<uint8_t>(3000, 0xA5));
    TLS::GenerateRandomBytes(nullptr, 1, &es);
    EXPECT_EQ(es.code, 1u);
}

TEST(TLSRandomTests, RealDrawsDiffer)
{
    uint8_t a[32] = {}, b[32] = {};
    TLSErrorState es = TLS::CreateErrorState();
    TLS::GenerateRandomBytes(a, sizeof(a), &es);
    TLS::GenerateRandomBytes(b, sizeof(b), &es);
    EXPECT_EQ(es.code, 0u);
    // Two equal runs of 32 random bytes are too unlikely to make this test fail by chance.
    EXPECT_NE(std::memcmp(a, b, sizeof(a)), 0);
}
} // namespace
