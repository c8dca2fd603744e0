/*
 * Runs chains built from the shared test certificates through both verify functions and compares
 * result bits and error codes. The fixture points the anchor setting at the test root before each
 * of its tests and clears it afterwards, so the default-CA path can be compared with an explicit
 * list. Chain builds the lists, and the code that asked for one frees it. Further tests count
 * anchor reads, verify again from inside a callback and check the flag mapping by itself.
 */
#include "Modules/TLS/Linux/X509VerifyLinux.h"
#include "Modules/TLS/TLSCertificates.h"
#include "Modules/TLS/TLSErrorState.h"
#include "Modules/TLS/TLSVerify.h"
#include "TestSupport/Web/TestCertificates.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace
{
// Appends in the order given and hands the list to the caller to free. One error state runs
// through the calls, so the single check at the end covers them together. It is an EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value.
TLSCertificateList* Chain(std::initializer_list<const TestCertificate*> certificates)
{
    TLSErrorState es = TLS::CreateErrorState();
    TLSCertificateList* list = TLS::CreateCertificateList(&es);
    for (const TestCertificate* certificate : certificates)
        TLS::AppendCertificateDer(list, certificate->der.data(), certificate->der.size(), &es);
    EXPECT_EQ(es.code, 0u);
    return list;
}

// Gives back the mapped flags it is handed, so a walk should end in the same result bits as one
// without a callback.
uint32_t PassThrough(void*, TLSCertificate*, uint32_t result, TLSErrorState*)
{
    return result;
}

uint32_t Fatal(void*, TLSCertificate*, uint32_t, TLSErrorState*)
{
    return 0xFFFFFFFF;
}

struct Row
{
    const char* name;
    // Refers to an array that lives only as long as the braced Row it was written in, so rows are
    // passed by reference and not kept.
    std::initializer_list<const TestCertificate*> chain;
    const char* host; // null: no name check (length all ones)
    TLSVerifyCertificateCallback callback;
    uint32_t expect;     // exact, unless mustInclude
    bool mustInclude;
    uint32_t code;
};

class TLSVerifyTests : public testing::Test
{
protected:
    void SetUp() override { X509VerifyLinux::SetAnchorFileForTests(GetTestCertificates().anchorFile.c_str()); }
    void TearDown() override { X509VerifyLinux::SetAnchorFileForTests(nullptr); }

    // Each row runs against the test root both ways: as an explicit CA list and as the system's
    // anchors (the default-CA path), which must agree.
    void Run(const Row& row)
    {
        const TestCertificates& certs = GetTestCertificates();
        TLSCertificateList* chain = Chain(row.chain);
        TLSCertificateList* trusted = Chain({&certs.root});
        // A null host takes the kTLSNoHostName branch, so length() is not called on null.
        uint64_t hostLength = row.host ? std::char_traits<char>::length(row.host) : kTLSNoHostName;
        for (bool viaDefault : {false, true})
        {
            // A fresh state for each pass, since an error left by the first would make the second
            // return all ones at once.
            TLSErrorState es = TLS::CreateErrorState();
            uint32_t result = viaDefault ? TLS::VerifyWithDefaultCA(chain, row.host, hostLength, row.callback, nullptr, &es)
                                         : TLS::VerifyWithExplicitCA(chain, trusted, row.host, hostLength, row.callback, nullptr, &es);
            if (row.mustInclude)
                EXPECT_EQ(result & row.expect, row.expect) << row.name << (viaDefault ? " (default CA)" : "");
            else
                EXPECT_EQ(result, row.expect) << std::hex << row.name << (viaDefault ? " (default CA)" : "");
            EXPECT_EQ(es.code, row.code) << row.name;
        }
        TLS::FreeCertificateList(chain);
        TLS::FreeCertificateList(trusted);
    }
};

TEST_F(TLSVerifyTests, ChainTable)
{
    const TestCertificates& c = GetTestCertificates();
    // A bad chain gives result bits with code 0; only the fatal callback also raises a code. The
    // SHA-1 row asks just for the bit 0x8000000, to which the library's bad-hash flag 0x4000 maps,
    // and lets other bits come with it.
    const Row rows[] = {
        {"leaf and intermediate", {&c.localhostLeaf, &c.intermediate}, "localhost", nullptr, 0, false, 0},
        {"other host", {&c.localhostLeaf, &c.intermediate}, "other.test", nullptr, 0x4, false, 0},
        {"no host name", {&c.localhostLeaf, &c.intermediate}, nullptr, nullptr, 0, false, 0},
        {"IP leaf", {&c.ipLeaf, &c.intermediate}, "127.0.0.1", nullptr, 0, false, 0},
        {"expired leaf", {&c.expiredLeaf, &c.intermediate}, "localhost", nullptr, 0x1, false, 0},
        {"SHA-1 leaf", {&c.sha1Leaf, &c.intermediate}, "localhost", nullptr, 0x8000000, true, 0},
        {"self-signed leaf", {&c.selfSignedLeaf}, "localhost", nullptr, 0x8, false, 0},
        {"leaf of the other root", {&c.otherClientLeaf, &c.otherRoot}, nullptr, nullptr, 0x8, false, 0},
        {"pass-through callback, clean chain", {&c.localhostLeaf, &c.intermediate}, "localhost", &PassThrough, 0, false, 0},
        {"pass-through callback, untrusted root", {&c.selfSignedLeaf}, "localhost", &PassThrough, 0x8, false, 0},
        {"fatal callback", {&c.localhostLeaf, &c.intermediate}, nullptr, &Fatal, 0xFFFFFFFF, false, 0x100004},
    };
    for (const Row& row : rows)
        Run(row);
}

// The peer's own root travels in the chain but is not an anchor: it must not become trusted.
TEST_F(TLSVerifyTests, APeerSuppliedRootIsNeverTrusted)
{
    const TestCertificates& c = GetTestCertificates();
    TLSCertificateList* chain = Chain({&c.otherClientLeaf, &c.otherRoot});
    TLSErrorState es = TLS::CreateErrorState();
    EXPECT_EQ(TLS::VerifyWithDefaultCA(chain, nullptr, kTLSNoHostName, nullptr, nullptr, &es), 0x8u);
    // A callback passing the mapped flags through sees 0x8 at the top and 0 at the leaf; the
    // walk still fails.
    es = TLS::CreateErrorState();
    EXPECT_NE(TLS::VerifyWithDefaultCA(chain, nullptr, kTLSNoHostName, &PassThrough, nullptr, &es), 0u);
    TLS::FreeCertificateList(chain);
}

TEST_F(TLSVerifyTests, DirtyStatesAndBadChains)
{
    const TestCertificates& c = GetTestCertificates();
    TLSCertificateList* chain = Chain({&c.localhostLeaf, &c.intermediate});
    // Taken before the call, so an unchanged count shows that the dirty state was refused before
    // the anchors were loaded.
    uint64_t reads = X509VerifyLinux::GetAnchorReadCount();
    TLSErrorState es = TLS::CreateErrorState();
    TLS::RaiseError(&es, kTLSErrorInvalidState);
    EXPECT_EQ(TLS::VerifyWithDefaultCA(chain, "localhost", 9, nullptr, nullptr, &es), 0xFFFFFFFFu);
    EXPECT_EQ(X509VerifyLinux::GetAnchorReadCount(), reads) << "anchors read for a dirty state";

    // DER the library rejects never makes a chain; an empty list is refused with code 2.
    es = TLS::CreateErrorState();
    const uint8_t junk[] = {0x30, 0x82, 0x01};
    EXPECT_EQ(TLS::ParseCertificateList(junk, sizeof(junk), &es), nullptr);
    EXPECT_EQ(TLS::VerifyWithDefaultCA(nullptr, "localhost", 9, nullptr, nullptr, &es), 0xFFFFFFFFu);
    EXPECT_EQ(es.code, 2u);
    es = TLS::CreateErrorState();
    TLSCertificateList* empty = TLS::CreateCertificateList(&es);
    EXPECT_EQ(TLS::VerifyWithDefaultCA(empty, "localhost", 9, nullptr, nullptr, &es), 0xFFFFFFFFu);
    EXPECT_EQ(es.code, 2u);
    es = TLS::CreateErrorState();
    // The chain is good here; the invalid trusted reference is what gets refused, with
    // kTLSErrorInvalidArgument (1) rather than the 2 of the default-CA path above.
    EXPECT_EQ(TLS::VerifyWithExplicitCA(chain, TLSInvalid<TLSCertificateList>(), "localhost", 9, nullptr, nullptr, &es), 0xFFFFFFFFu);
    EXPECT_EQ(es.code, 1u);

    // Anchors that cannot be read: a failed platform verification.
    X509VerifyLinux::SetAnchorFileForTests("/nonexistent/anchors.pem");
    es = TLS::CreateErrorState();
    EXPECT_EQ(TLS::VerifyWithDefaultCA(chain, "localhost", 9, nullptr, nullptr, &es), 0xFFFFFFFFu);
    EXPECT_EQ(es.code, 7u);
    TLS::FreeCertificateList(empty);
    TLS::FreeCertificateList(chain);
}

TEST_F(TLSVerifyTests, AnchorsAreReadOnce)
{
    const TestCertificates& c = GetTestCertificates();
    TLSCertificateList* chain = Chain({&c.localhostLeaf, &c.intermediate});
    uint64_t reads = X509VerifyLinux::GetAnchorReadCount();
    // SetUp has just set the anchor file, so the first pass reads it and the other two must use
    // what was kept: the count goes from reads to reads + 1.
    for (int i = 0; i < 3; ++i)
    {
        TLSErrorState es = TLS::CreateErrorState();
        EXPECT_EQ(TLS::VerifyWithDefaultCA(chain, "localhost", 9, nullptr, nullptr, &es), 0u);
    }
    EXPECT_EQ(X509VerifyLinux::GetAnchorReadCount(), reads + 1);
    TLS::FreeCertificateList(chain);
}

// A callback may verify again and change the anchors while a walk is in progress.
uint32_t VerifyAgainAndSwitchAnchors(void*, TLSCertificate*, uint32_t result, TLSErrorState*)
{
    const TestCertificates& c = GetTestCertificates();
    TLSCertificateList* chain = Chain({&c.localhostLeaf, &c.intermediate});
    // A separate state keeps the inner outcome out of the outer walk, which would end if its own
    // state became unclean.
    TLSErrorState inner = TLS::CreateErrorState();
    EXPECT_EQ(TLS::VerifyWithDefaultCA(chain, "localhost", 9, nullptr, nullptr, &inner), 0u);
    // Sets the same path again, so what is trusted stays equal while the anchors are switched
    // under the outer walk, which must still finish with 0.
    X509VerifyLinux::SetAnchorFileForTests(c.anchorFile.c_str());
    TLS::FreeCertificateList(chain);
    return result;
}

TEST_F(TLSVerifyTests, ACallbackMayVerifyAgainAndSwitchTheAnchors)
{
    const TestCertificates& c = GetTestCertificates();
    TLSCertificateList* chain = Chain({&c.localhostLeaf, &c.intermediate});
    TLSErrorState es = TLS::CreateErrorState();
    EXPECT_EQ(TLS::VerifyWithDefaultCA(chain, "localhost", 9, &VerifyAgainAndSwitchAnchors, nullptr, &es), 0u);
    EXPECT_EQ(es.code, 0u);
    TLS::FreeCertificateList(chain);
}

// The system bundle parses and does not trust the test root.
TEST(TLSSystemAnchorTests, TheSystemBundleDoesNotTrustTheTestRoot)
{
    // No fixture here, so no test anchor file is set and the system's own bundle is used. The
    // machine that runs this test needs to have one.
    const TestCertificates& c = GetTestCertificates();
    TLSCertificateList* chain = Chain({&c.localhostLeaf, &c.intermediate});
    TLSErrorState es = TLS::CreateErrorState();
    EXPECT_EQ(TLS::VerifyWithDefaultCA(chain, "localhost", 9, nullptr, nullptr, &es), 0x8u);
    EXPECT_EQ(es.code, 0u);
    TLS::FreeCertificateList(chain);
}

TEST(TLSVerifyFlagTests, MapTable)
{
    // Single bits first, up to 0x80000, the top of the 0xFFF00 mask; 0x100000 lies above it and
    // tests the fallback. The last two rows mix bits: 0x09 is expired (0x1) with untrusted (0x8),
    // and 0x8004 gives 0x8000000 with 0x4.
    const std::pair<uint32_t, uint32_t> rows[] = {
        {0, 0}, {0x01, 0x1}, {0x02, 0x2}, {0x04, 0x4}, {0x08, 0x8}, {0x10, 0x8000000}, {0x20, 0x8000000},
        {0x40, 0x80000000}, {0x80, 0x80000000}, {0x100, 0x8000000}, {0x80000, 0x8000000}, {0x100000, 0x8000000},
        {0x09, 0x9}, {0x8000 | 0x04, 0x8000004},
    };
    for (auto [flags, result] : rows)
        EXPECT_EQ(TLS::MapVerifyFlags(flags), result) << std::hex << flags;
}
} // namespace
