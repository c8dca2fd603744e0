/*
 * Runs a real client context and a real server context against each other in one thread, with two
 * in-memory byte queues in place of a network. Each context reads and writes through an End, and
 * one side's outgoing queue is the other's incoming one. Create builds the pair, Handshake steps
 * them in turn until both are done or one fails, and the tests then look at results, error codes
 * and, through the internal header, the contexts' own fields. The test certificates are trusted
 * only while the anchor file set in SetUp is in force.
 */
#include "Modules/TLS/Linux/X509VerifyLinux.h"
#include "Modules/TLS/TLSCertificates.h"
#include "Modules/TLS/TLSContext.h"
#include "Modules/TLS/TLSContextInternal.h"
#include "Modules/TLS/TLSErrorState.h"
#include "Modules/TLS/TLSInterface.h"
#include "Modules/TLS/TLSKeys.h"
#include "Modules/TLS/TLSModule.h"
#include "Modules/TLS/TLSVerify.h"
#include "Platform/Tarnix/TLSProvider.h"
#include "TestSupport/Web/TestCertificates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
// One direction of an in-memory connection.
struct ByteQueue
{
    std::deque<uint8_t> bytes;
};

// One end: reads its inbox, writes the other's; may answer would-block on every other read.
struct End
{
    ByteQueue* in = nullptr;
    ByteQueue* out = nullptr;
    bool blockEveryOtherRead = false;
    int reads = 0;
    int wouldBlocks = 0;
    TLSContext** freeOnRead = nullptr;
};

// An empty queue raises would-block rather than returning a plain 0, so the context waits for the
// other end instead of taking the silence for an end of stream.
uint64_t ReadBytes(void* data, uint8_t* buffer, uint64_t length, TLSErrorState* es)
{
    End& end = *static_cast<End*>(data);
    // The counter moves only when blocking is switched on. Reads 0, 2 and 4 are then refused even
    // with bytes waiting, and reads 1, 3 and 5 go through if there is data.
    if ((end.blockEveryOtherRead && (end.reads++ % 2) == 0) || end.in->bytes.empty())
    {
        ++end.wouldBlocks;
        TLS::RaiseError(es, kTLSErrorWouldBlock);
        return 0;
    }
    // A short read is normal: asked for 5 bytes with 3 queued, it hands over 3 and the context has
    // to come back for the rest.
    uint64_t n = std::min<uint64_t>(length, end.in->bytes.size());
    for (uint64_t i = 0; i < n; ++i)
    {
        buffer[i] = end.in->bytes.front();
        end.in->bytes.pop_front();
    }
    return n;
}

// The queue has no limit, so writing never blocks and takes the full length; waiting can come only
// from the read side.
uint64_t WriteBytes(void* data, const uint8_t* bytes, uint64_t length, TLSErrorState*)
{
    End& end = *static_cast<End*>(data);
    end.out->bytes.insert(end.out->bytes.end(), bytes, bytes + length);
    return length;
}

// The list keeps the order of the arguments, so callers name the leaf first and its issuer after
// it. The caller frees the list.
TLSCertificateList* MakeChain(std::initializer_list<const TestCertificate*> certificates)
{
    TLSErrorState es = TLS::CreateErrorState();
    TLSCertificateList* list = TLS::CreateCertificateList(&es);
    for (const TestCertificate* certificate : certificates)
        TLS::AppendCertificateDer(list, certificate->der.data(), certificate->der.size(), &es);
    return list;
}

TLSKey* KeyOf(const TestCertificate& certificate)
{
    TLSErrorState es = TLS::CreateErrorState();
    return TLS::ParsePrivateKey(certificate.keyDer.data(), certificate.keyDer.size(), nullptr, 0, &es);
}

class TLSContextTests : public testing::Test
{
protected:
    void SetUp() override
    {
        X509VerifyLinux::SetAnchorFileForTests(GetTestCertificates().anchorFile.c_str());
        m_ServerChain = MakeChain({&GetTestCertificates().localhostLeaf, &GetTestCertificates().intermediate});
        m_ServerKey = KeyOf(GetTestCertificates().localhostLeaf);
        // The queues are crossed: what the client writes is what the server reads, and the other
        // way round.
        m_Client.in = &m_ToClient;
        m_Client.out = &m_ToServer;
        m_Server.in = &m_ToServer;
        m_Server.out = &m_ToClient;
    }
    // Contexts go before the chain and key they were created from. The context pointers are not
    // reset here, so a test that calls this itself must create new contexts before the fixture's
    // own TearDown runs.
    void TearDown() override
    {
        TLS::FreeContext(m_ClientContext);
        TLS::FreeContext(m_ServerContext);
        TLS::FreeCertificateList(m_ServerChain);
        TLS::FreeKey(m_ServerKey);
        X509VerifyLinux::SetAnchorFileForTests(nullptr);
    }

    void Create(TLSProtocolRange client, TLSProtocolRange server, const char* host = "localhost")
    {
        // One state serves both calls: the first error raised stays in it, so the single check
        // below covers the client and the server.
        TLSErrorState es = TLS::CreateErrorState();
        m_ClientContext = TLS::CreateClientContext(client, {&ReadBytes, &WriteBytes, &m_Client}, host, std::strlen(host), &es);
        m_ServerContext = TLS::CreateServerContext(server, {&ReadBytes, &WriteBytes, &m_Server}, m_ServerChain, m_ServerKey, &es);
        ASSERT_EQ(es.code, 0u);
    }

    // Steps both ends until both are done or one fails with more than would-block.
    void Handshake()
    {
        // The limit of 200 rounds turns a stalled handshake into a failed Established check
        // instead of a hang.
        for (int round = 0; round < 200 && !(m_ClientContext->handshakeDone && m_ServerContext->handshakeDone); ++round)
        {
            // The client goes first, so its opening message is already queued when the server
            // takes its first step in the same round.
            for (auto [context, es, result] : {std::tuple{m_ClientContext, &m_ClientState, &m_ClientResult},
                                               std::tuple{m_ServerContext, &m_ServerState, &m_ServerResult}})
            {
                // Would-block is the one code that is cleared for another try. Any other code
                // stays, so that end is not stepped again and its result remains the one from the
                // failing step.
                if (es->code == kTLSErrorWouldBlock)
                    *es = TLS::CreateErrorState();
                if (es->code == 0)
                    *result = TLS::ProcessHandshake(context, es);
            }
            if ((m_ClientState.code != 0 && m_ClientState.code != kTLSErrorWouldBlock) ||
                (m_ServerState.code != 0 && m_ServerState.code != kTLSErrorWouldBlock))
                return;
        }
    }

    bool Established() const { return m_ClientContext->handshakeDone && m_ServerContext->handshakeDone; }

    ByteQueue m_ToClient, m_ToServer;
    End m_Client, m_Server;
    TLSCertificateList* m_ServerChain = nullptr;
    TLSKey* m_ServerKey = nullptr;
    TLSContext* m_ClientContext = nullptr;
    TLSContext* m_ServerContext = nullptr;
    TLSErrorState m_ClientState = TLS::CreateErrorState();
    TLSErrorState m_ServerState = TLS::CreateErrorState();
    // Both results start at the value that a server without client authentication is expected to
    // report.
    uint32_t m_ClientResult = 0x80000000;
    uint32_t m_ServerResult = 0x80000000;
};

TEST_F(TLSContextTests, HandshakesOverEveryRangeAndMovesData)
{
    // The first three ranges pin one version each; the last lets both ends choose, and the check
    // against range.max expects them to settle on the highest, 2.
    for (TLSProtocolRange range : {TLSProtocolRange{0, 0}, TLSProtocolRange{1, 1}, TLSProtocolRange{2, 2}, TLSProtocolRange{0, 2}})
    {
        TearDown();
        SetUp();
        // SetUp does not touch the error states or the queues. An old code would stop Handshake
        // from stepping that end, and leftover bytes would be read as part of the new connection.
        m_ClientState = m_ServerState = TLS::CreateErrorState();
        m_ToClient.bytes.clear();
        m_ToServer.bytes.clear();
        Create(range, range);
        m_Client.blockEveryOtherRead = m_Server.blockEveryOtherRead = true;
        Handshake();
        ASSERT_TRUE(Established()) << range.min << "-" << range.max << " codes " << m_ClientState.code << "/" << m_ServerState.code
                                   << " reserved " << m_ClientState.reserved << "/" << m_ServerState.reserved;
        // Shows that the handshake really was interrupted and resumed, not run through in one go.
        EXPECT_GT(m_Client.wouldBlocks, 0);
        EXPECT_EQ(m_ClientResult, 0u);
        EXPECT_EQ(m_ServerResult, 0x80000000u) << "a server without client authentication verifies nothing";
        TLSErrorState es = TLS::CreateErrorState();
        EXPECT_EQ(TLS::GetProtocol(m_ClientContext, &es), range.max);
        EXPECT_NE(TLS::GetCipherSuite(m_ClientContext, &es), 0xFFFFFFu);
        EXPECT_EQ(TLS::GetCipherSuite(m_ClientContext, &es), TLS::GetCipherSuite(m_ServerContext, &es));

        const char message[] = "over the wire";
        // sizeof counts the closing zero, so 14 bytes travel for 13 letters and spaces, and the
        // string comparison at the end has its terminator.
        EXPECT_EQ(TLS::Write(m_ClientContext, reinterpret_cast<const uint8_t*>(message), sizeof(message), &es), sizeof(message));
        // TLS 1.0 splits CBC records 1/n-1, so a read may return part of the message.
        uint8_t got[64] = {};
        uint64_t read = 0;
        // Eight tries leave room for blocked reads and for a split message: pieces of 1 and 13
        // bytes add up to the 14 expected.
        for (int i = 0; i < 8 && read < sizeof(message); ++i)
        {
            // A would-block left from the previous try would otherwise still be in the state when
            // the next read starts.
            es = TLS::CreateErrorState();
            read += TLS::Read(m_ServerContext, got + read, sizeof(got) - read, &es);
        }
        EXPECT_EQ(read, sizeof(message));
        EXPECT_STREQ(reinterpret_cast<const char*>(got), message);
    }
}

TEST_F(TLSContextTests, RefusedRangesAndStateBeforeTheHandshake)
{
    TLSErrorState es = TLS::CreateErrorState();
    // The first range has its minimum above its maximum, the second reaches past 2, the highest
    // version number. Both must give no context and code 1.
    for (TLSProtocolRange range : {TLSProtocolRange{2, 1}, TLSProtocolRange{0, 3}})
    {
        es = TLS::CreateErrorState();
        EXPECT_EQ(TLS::CreateClientContext(range, {&ReadBytes, &WriteBytes, &m_Client}, "localhost", 9, &es), nullptr);
        EXPECT_EQ(es.code, 1u);
    }
    Create({2, 2}, {2, 2});
    es = TLS::CreateErrorState();
    // Before the handshake the getters answer with values outside their normal range, 0xFFFFFF for
    // the suite and 3 for the protocol, and code 4 tells the caller it is too early.
    EXPECT_EQ(TLS::GetCipherSuite(m_ClientContext, &es), 0xFFFFFFu);
    EXPECT_EQ(es.code, 4u);
    es = TLS::CreateErrorState();
    EXPECT_EQ(TLS::GetProtocol(m_ClientContext, &es), 3u);
    uint8_t buffer[8];
    es = TLS::CreateErrorState();
    EXPECT_EQ(TLS::Read(m_ClientContext, buffer, sizeof(buffer), &es), 0u);
    EXPECT_EQ(es.code, 4u);

    // Cipher suites: an invalid entry keeps the old list.
    const uint32_t suites[] = {0xC02B, 0xC023};
    es = TLS::CreateErrorState();
    TLS::SetSupportedCipherSuites(m_ClientContext, suites, 2, &es);
    // The pointer itself is remembered, so the later comparison shows that the refused call left
    // the very same array in place, not an equal copy.
    int* kept = m_ClientContext->cipherSuites;
    ASSERT_NE(kept, nullptr);
    // Two suites fill entries 0 and 1, so entry 2 must hold the terminating zero.
    EXPECT_EQ(kept[2], 0);
    // The valid entry comes first on purpose: a list is refused as a whole, even when the bad
    // value is found only after a good one.
    const uint32_t bad[] = {0xC02B, 0xFFFFFF};
    TLS::SetSupportedCipherSuites(m_ClientContext, bad, 2, &es);
    EXPECT_EQ(es.code, 1u);
    EXPECT_EQ(m_ClientContext->cipherSuites, kept);
    Handshake();
    ASSERT_TRUE(Established());
    es = TLS::CreateErrorState();
    // The list from the accepted call governs the handshake, and the suite agreed on is its first
    // entry.
    EXPECT_EQ(TLS::GetCipherSuite(m_ClientContext, &es), 0xC02Bu);
}

TEST_F(TLSContextTests, ThePeersCloseEndsReading)
{
    Create({2, 2}, {2, 2});
    Handshake();
    ASSERT_TRUE(Established());
    TLSErrorState es = TLS::CreateErrorState();
    // The close message waits in the client's queue until the client's next read finds it.
    TLS::NotifyClose(m_ServerContext, &es);
    EXPECT_EQ(es.code, 0u);
    uint8_t buffer[16];
    EXPECT_EQ(TLS::Read(m_ClientContext, buffer, sizeof(buffer), &es), 0u);
    EXPECT_EQ(es.code, 10u);
    es = TLS::CreateErrorState();
    // Having seen the peer's close, the client refuses to write as well. The fresh state proves
    // that this 10 comes from Write and not from the earlier Read.
    EXPECT_EQ(TLS::Write(m_ClientContext, buffer, sizeof(buffer), &es), 0u);
    EXPECT_EQ(es.code, 10u);
}

TEST_F(TLSContextTests, AClientWithoutTrustFailsWithTheExplainingResult)
{
    X509VerifyLinux::SetAnchorFileForTests(nullptr); // the system's anchors: the test root is not one
    Create({2, 2}, {2, 2});
    Handshake();
    EXPECT_FALSE(Established());
    EXPECT_EQ(m_ClientState.code, 7u);
    // A chain that leads to no trusted anchor gives 0x8, while the error code is the general 7;
    // only the result tells the caller why.
    EXPECT_EQ(m_ClientResult, 0x8u);
}

TEST_F(TLSContextTests, AnotherHostFailsTheNameCheck)
{
    // Chain and anchors are the same as in the passing tests and only the host name differs, so
    // 0x4 can come from nothing but the name check.
    Create({2, 2}, {2, 2}, "other.test");
    Handshake();
    EXPECT_FALSE(Established());
    EXPECT_EQ(m_ClientState.code, 7u);
    EXPECT_EQ(m_ClientResult, 0x4u);
}

// Sets the list and leaves the key parameter as it came, which is the half-finished answer the
// test needs.
void ListWithoutKey(void* data, TLSContext*, const char*, uint64_t, const void*, uint64_t, TLSCertificateList** list, TLSKey**, TLSErrorState*)
{
    *list = static_cast<TLSCertificateList*>(data);
}

// What GiveCertificate hands out. It passes on the bare pointers, so the test keeps ownership and
// frees both after the client context.
struct ClientCertificate
{
    TLSCertificateList* list;
    TLSKey* key;
};

void GiveCertificate(void* data, TLSContext*, const char*, uint64_t, const void*, uint64_t, TLSCertificateList** list, TLSKey** key,
                     TLSErrorState*)
{
    auto* given = static_cast<ClientCertificate*>(data);
    *list = given->list;
    *key = given->key;
}

TEST_F(TLSContextTests, ACertificateCallbackGivingNoKeyFailsTheHandshake)
{
    Create({2, 2}, {2, 2});
    TLSCertificateList* clientChain = MakeChain({&GetTestCertificates().clientLeaf});
    TLSCertificateList* anchors = MakeChain({&GetTestCertificates().root});
    TLSErrorState es = TLS::CreateErrorState();
    // The server asks for a certificate, which gives the client a reason to call its certificate
    // callback.
    TLS::RequireClientAuthentication(m_ServerContext, anchors, &es);
    TLS::SetCertificateCallback(m_ClientContext, &ListWithoutKey, clientChain, &es);
    Handshake();
    EXPECT_FALSE(Established());
    EXPECT_EQ(m_ClientState.code, 7u);
    // After the failed handshake the verify result reads as all ones, unlike the 0x8 or 0x4 of a
    // chain that was checked and rejected.
    EXPECT_EQ(TLS::GetVerifyResult(m_ClientContext, &es), 0xFFFFFFFFu);
    TLS::FreeCertificateList(clientChain);
    TLS::FreeCertificateList(anchors);
}

// The server checks a client's chain against its client-CA list, not the system's anchors and
// not with a host name.
TEST_F(TLSContextTests, ClientAuthenticationAgainstTheClientCAList)
{
    const TestCertificates& certs = GetTestCertificates();
    struct Case
    {
        const TestCertificate* client;
        uint32_t serverResult;
    } cases[] = {{&certs.clientLeaf, 0}, {&certs.otherClientLeaf, 0x8}};
    for (const Case& c : cases)
    {
        TearDown();
        SetUp();
        m_ClientState = m_ServerState = TLS::CreateErrorState();
        m_ToClient.bytes.clear();
        m_ToServer.bytes.clear();
        Create({2, 2}, {2, 2});
        TLSCertificateList* anchors = MakeChain({&certs.root});
        ClientCertificate given{MakeChain({c.client}), KeyOf(*c.client)};
        TLSErrorState es = TLS::CreateErrorState();
        TLS::RequireClientAuthentication(m_ServerContext, anchors, &es);
        TLS::SetCertificateCallback(m_ClientContext, &GiveCertificate, &given, &es);
        TLS::FreeCertificateList(anchors); // the context keeps its own copy
        Handshake();
        EXPECT_TRUE(Established()) << "optional mode: the result reports the outcome";
        EXPECT_EQ(m_ServerResult, c.serverResult);
        EXPECT_EQ(TLS::GetVerifyResult(m_ServerContext, &es), c.serverResult);
        TLS::FreeContext(m_ClientContext); // before the list and key it uses
        // Cleared so that TearDown does not free the same context a second time.
        m_ClientContext = nullptr;
        TLS::FreeCertificateList(given.list);
        TLS::FreeKey(given.key);
    }
}

TEST_F(TLSContextTests, ClientAuthenticationOnAClientChangesNothing)
{
    Create({2, 2}, {2, 2});
    // This list holds a different root from the one used as client CA above. Result 0 below shows
    // that the client went on judging the server by its usual anchors.
    TLSCertificateList* anchors = MakeChain({&GetTestCertificates().otherRoot});
    TLSErrorState es = TLS::CreateErrorState();
    TLS::RequireClientAuthentication(m_ClientContext, anchors, &es);
    EXPECT_EQ(es.code, 0u);
    TLS::FreeCertificateList(anchors);
    Handshake();
    EXPECT_TRUE(Established());
    EXPECT_EQ(m_ClientResult, 0u);
}

// Shared by the trace callback, which fills text and lines, and the key export callback, which
// fills master.
struct Trace
{
    std::string text;
    int lines = 0;
    std::vector<uint8_t> master;
};

void Collect(void* data, TLSContext*, const char* text, uint64_t length)
{
    auto* trace = static_cast<Trace*>(data);
    // The length decides how much is copied, so the text need not end in a zero. The line count
    // below is really a count of calls.
    trace->text.append(text, size_t(length));
    ++trace->lines;
}

int ExportKeys(void* data, const unsigned char* master, const unsigned char*, size_t, size_t, size_t)
{
    // The master secret of TLS 1.0 to 1.2 is always 48 bytes long, so no length is needed from the
    // caller.
    static_cast<Trace*>(data)->master.assign(master, master + 48);
    return 0;
}

// The separator goes between bytes only: 0x0a and 0xff with a space give "0a ff", with no space at
// the end to spoil a search.
std::string Hex(const uint8_t* bytes, size_t count, const char* separator)
{
    std::string text;
    char part[4];
    for (size_t i = 0; i < count; ++i)
    {
        std::snprintf(part, sizeof(part), "%02x", bytes[i]);
        text += part;
        if (i + 1 < count)
            text += separator;
    }
    return text;
}

TEST_F(TLSContextTests, TraceSeesMessagesButNoSecrets)
{
    Create({2, 2}, {2, 2});
    Trace trace;
    TLSErrorState es = TLS::CreateErrorState();
    TLS::SetTraceCallback(m_ClientContext, &Collect, &trace, &es);
    // Set straight on the library's configuration, since the module's own interface has no call
    // for exporting keys.
    mbedtls_ssl_conf_export_keys_cb(&m_ClientContext->config, &ExportKeys, &trace);
    Handshake();
    ASSERT_TRUE(Established());
    // Without a captured secret the searches below would pass without proving anything.
    ASSERT_EQ(trace.master.size(), 48u);
    EXPECT_GT(trace.lines, 10);
    EXPECT_NE(trace.text.find("handshake"), std::string::npos);
    // The library dumps buffers as space-separated hex from level 3.
    EXPECT_EQ(trace.text.find(Hex(trace.master.data(), 8, " ")), std::string::npos);
    EXPECT_EQ(trace.text.find(Hex(trace.master.data(), 8, "")), std::string::npos);
    // The library begins each buffer dump with this word, so its absence rules out dumps of other
    // data too.
    EXPECT_EQ(trace.text.find("dumping"), std::string::npos);
}

// A context freed from inside its own callbacks: the call in progress ends with code 7 and
// nothing is touched after (ASan).
uint32_t FreeingVerify(void* data, TLSCertificateList*, TLSErrorState*)
{
    // The user data is the address of the fixture's pointer. Setting that pointer to null ends the
    // test's loop and keeps TearDown from freeing the context again.
    auto** context = static_cast<TLSContext**>(data);
    TLS::FreeContext(*context);
    *context = nullptr;
    return 0;
}

TEST_F(TLSContextTests, AContextFreedFromItsVerifyCallbackGoesSafely)
{
    Create({2, 2}, {2, 2});
    TLSErrorState es = TLS::CreateErrorState();
    TLS::SetVerifyCallback(m_ClientContext, &FreeingVerify, &m_ClientContext, &es);
    uint32_t result = 0;
    // Handshake cannot be used here because it reads handshakeDone through the client pointer
    // after every round, and that pointer becomes null midway.
    for (int round = 0; round < 20 && m_ClientContext != nullptr; ++round)
    {
        es = TLS::CreateErrorState();
        result = TLS::ProcessHandshake(m_ClientContext, &es);
        TLSErrorState serverState = TLS::CreateErrorState();
        TLS::ProcessHandshake(m_ServerContext, &serverState);
    }
    EXPECT_EQ(m_ClientContext, nullptr);
    // The callback returned 0, yet the caller gets all ones: once the context is gone, its verdict
    // no longer counts.
    EXPECT_EQ(result, 0xFFFFFFFFu);
    EXPECT_EQ(es.code, 7u);
}

// Acts as ReadBytes until freeOnRead is set, so the handshake can finish normally before the
// context is freed.
uint64_t FreeingRead(void* data, uint8_t* buffer, uint64_t length, TLSErrorState* es)
{
    End& end = *static_cast<End*>(data);
    if (end.freeOnRead != nullptr && *end.freeOnRead != nullptr)
    {
        TLS::FreeContext(*end.freeOnRead);
        *end.freeOnRead = nullptr;
        TLS::RaiseError(es, kTLSErrorWouldBlock);
        return 0;
    }
    return ReadBytes(data, buffer, length, es);
}

TEST_F(TLSContextTests, AContextFreedFromItsReadCallbackGoesSafely)
{
    TLSErrorState es = TLS::CreateErrorState();
    // The contexts are made by hand because Create always wires in ReadBytes.
    m_ClientContext = TLS::CreateClientContext({2, 2}, {&FreeingRead, &WriteBytes, &m_Client}, "localhost", 9, &es);
    m_ServerContext = TLS::CreateServerContext({2, 2}, {&ReadBytes, &WriteBytes, &m_Server}, m_ServerChain, m_ServerKey, &es);
    Handshake();
    ASSERT_TRUE(Established());
    m_Client.freeOnRead = &m_ClientContext;
    uint8_t buffer[16];
    EXPECT_EQ(TLS::Read(m_ClientContext, buffer, sizeof(buffer), &es), 0u);
    // The callback raised would-block, but the caller must see 7, since a retry on a freed context
    // is impossible.
    EXPECT_EQ(es.code, 7u);
    EXPECT_EQ(m_ClientContext, nullptr);
}

TEST(TLSInterfaceTests, TheModuleHandsTheTableToTheRuntime)
{
    const TLSInterface& table = TLS::GetInterface();
    EXPECT_EQ(&table, &TLS::GetInterface());
    EXPECT_EQ(table.invalidReference, 1u);
    EXPECT_EQ(table.defaultProtocolRange.min, 0u);
    EXPECT_EQ(table.defaultProtocolRange.max, 2u);
    EXPECT_EQ(table.processHandshake, &TLS::ProcessHandshake);
    // Needs a process in which no earlier test left the module registered; the cleanup at the end
    // restores that state for later tests.
    EXPECT_EQ(Tarnix::GetTLSInterface(), nullptr);
    RegisterTLSModule();
    EXPECT_EQ(Tarnix::GetTLSInterface(), &table);
    CleanupTLSModule();
    EXPECT_EQ(Tarnix::GetTLSInterface(), nullptr);
}
} // namespace
