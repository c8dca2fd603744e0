// The TLS module's connections against mbedTLS called directly: a TLS 1.2 handshake and 1 MiB
// of application data between a client and a server in memory. The ratio is the module's
// overhead (error states, adapters, the verify hook's own chain check).
#include "Modules/TLS/Linux/X509VerifyLinux.h"
#include "Modules/TLS/TLSCertificates.h"
#include "Modules/TLS/TLSContext.h"
#include "Modules/TLS/TLSErrorState.h"
#include "Modules/TLS/TLSKeys.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "TestSupport/Web/TestCertificates.h"

#include <benchmark/benchmark.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/ssl.h>

#include <cstring>
#include <deque>
#include <vector>

namespace
{
constexpr size_t kPayload = 1 << 20;
// The largest plaintext a TLS record may carry. It divides kPayload evenly, 64 times, so the
// transfer loops send exactly 1 MiB.
constexpr size_t kWriteChunk = 16384;

// One direction of the in-memory connection, first in, first out: one end appends to the back and
// the other takes from the front.
struct Queue
{
    std::deque<uint8_t> bytes;
    size_t Take(uint8_t* out, size_t length)
    {
        // Returns fewer bytes than asked for when the queue runs short, and 0 when it is empty.
        // Both receive callbacks turn that 0 into their library's signal to try again later.
        size_t n = std::min(length, bytes.size());
        std::copy_n(bytes.begin(), n, out);
        bytes.erase(bytes.begin(), bytes.begin() + long(n));
        return n;
    }
};

struct Pair
{
    Queue toClient, toServer;
};

// --- The module ---------------------------------------------------------------------------------

struct ModuleEnd
{
    // Seen from one end of the connection: the client's out is the server's in.
    Queue* in;
    Queue* out;
};

uint64_t ModuleRead(void* data, uint8_t* buffer, uint64_t length, TLSErrorState* es)
{
    auto* end = static_cast<ModuleEnd*>(data);
    size_t n = end->in->Take(buffer, size_t(length));
    // An empty queue is raised as would-block, which ModuleConnection::Handshake takes as a reason
    // to go another round, not as a failure.
    if (n == 0)
        TLS::RaiseError(es, kTLSErrorWouldBlock);
    return n;
}

uint64_t ModuleWrite(void* data, const uint8_t* bytes, uint64_t length, TLSErrorState*)
{
    auto* end = static_cast<ModuleEnd*>(data);
    // The queue grows as needed, so a write takes the full length and never has to block.
    end->out->bytes.insert(end->out->bytes.end(), bytes, bytes + length);
    return length;
}

struct ModuleConnection
{
    Pair pair;
    // These hold addresses inside this object, and the contexts are given the addresses of the
    // ends. The connection must therefore stay where it was built; a copy would still point at the
    // first one's queues.
    ModuleEnd clientEnd{&pair.toClient, &pair.toServer};
    ModuleEnd serverEnd{&pair.toServer, &pair.toClient};
    TLSContext* client = nullptr;
    TLSContext* server = nullptr;

    ModuleConnection(TLSCertificateList* chain, TLSKey* key)
    {
        TLSErrorState es = TLS::CreateErrorState();
        // The 9 is the length of "localhost", passed apart from the text; change the two together.
        client = TLS::CreateClientContext({2, 2}, {&ModuleRead, &ModuleWrite, &clientEnd}, "localhost", 9, &es);
        server = TLS::CreateServerContext({2, 2}, {&ModuleRead, &ModuleWrite, &serverEnd}, chain, key, &es);
    }
    ~ModuleConnection()
    {
        // The destructor body runs before the members are destroyed, so the callbacks' ends and
        // queues still exist while the contexts are freed.
        TLS::FreeContext(client);
        TLS::FreeContext(server);
    }
    bool Handshake()
    {
        TLSErrorState clientState = TLS::CreateErrorState(), serverState = TLS::CreateErrorState();
        // Both ends run on one thread, so they take turns: each goes as far as its incoming bytes
        // allow and then reports would-block. The limit of 100 rounds stops a stalled handshake
        // from looping for ever.
        for (int round = 0; round < 100; ++round)
        {
            // Fresh states each round, so a would-block from the last round isn't mistaken for
            // this round's result.
            clientState = TLS::CreateErrorState();
            serverState = TLS::CreateErrorState();
            uint32_t a = TLS::ProcessHandshake(client, &clientState);
            uint32_t b = TLS::ProcessHandshake(server, &serverState);
            // Done when neither end reports an error in the same round. The return values must
            // then match as well: 0 from the client and 0x80000000 from the server, or the
            // handshake counts as failed.
            if (clientState.code == 0 && serverState.code == 0)
                return a == 0 && b == 0x80000000;
            if ((clientState.code != 0 && clientState.code != kTLSErrorWouldBlock) ||
                (serverState.code != 0 && serverState.code != kTLSErrorWouldBlock))
                return false;
        }
        return false;
    }
};

struct Fixture
{
    TLSCertificateList* chain;
    TLSKey* key;
    Fixture()
    {
        // Comes first, before the TLS calls below; the direct benchmarks call GetFixture as well,
        // so they run after the same set-up.
        InitializeMainThreadMemory();
        const TestCertificates& certs = GetTestCertificates();
        // Has the verifier take its trust anchors from the test file, so that the chain built
        // below can be verified.
        X509VerifyLinux::SetAnchorFileForTests(certs.anchorFile.c_str());
        TLSErrorState es = TLS::CreateErrorState();
        chain = TLS::CreateCertificateList(&es);
        // The server's own certificate goes first and its issuer after it, the order in which TLS
        // sends a chain.
        TLS::AppendCertificateDer(chain, certs.localhostLeaf.der.data(), certs.localhostLeaf.der.size(), &es);
        TLS::AppendCertificateDer(chain, certs.intermediate.der.data(), certs.intermediate.der.size(), &es);
        key = TLS::ParsePrivateKey(certs.localhostLeaf.keyDer.data(), certs.localhostLeaf.keyDer.size(), nullptr, 0, &es);
    }
};

Fixture& GetFixture()
{
    // Built once, on first use, and shared by the benchmarks, so parsing the chain and key isn't
    // part of the time of a handshake.
    static Fixture fixture;
    return fixture;
}

void BM_ModuleHandshake(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        // Made and destroyed inside the loop, so the time includes creating and freeing both
        // contexts. BM_DirectHandshake does the same with its configurations and contexts.
        ModuleConnection connection(fixture.chain, fixture.key);
        if (!connection.Handshake())
            state.SkipWithError("handshake failed");
    }
}
BENCHMARK(BM_ModuleHandshake)->Unit(benchmark::kMicrosecond);

void BM_ModuleTransfer1MiB(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    // One connection serves the whole run, and its handshake takes place before timing starts.
    ModuleConnection connection(fixture.chain, fixture.key);
    if (!connection.Handshake())
        state.SkipWithError("handshake failed");
    std::vector<uint8_t> payload(kWriteChunk, 0x5A), received(kWriteChunk);
    for (auto _ : state)
    {
        // Each chunk is read back before the next is written, so the queue doesn't build up a
        // whole payload of encrypted bytes.
        for (size_t sent = 0; sent < kPayload; sent += kWriteChunk)
        {
            TLSErrorState es = TLS::CreateErrorState();
            TLS::Write(connection.client, payload.data(), payload.size(), &es);
            // A read may return less than a full chunk, so the loop adds up the counts until all
            // 16,384 bytes have arrived.
            for (uint64_t got = 0; got < kWriteChunk;)
                got += TLS::Read(connection.server, received.data(), received.size(), &es);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayload));
}
BENCHMARK(BM_ModuleTransfer1MiB)->Unit(benchmark::kMillisecond);

// --- mbedTLS directly -----------------------------------------------------------------------------

int DirectSend(void* data, const unsigned char* bytes, size_t length)
{
    auto* queue = static_cast<Queue*>(data);
    queue->bytes.insert(queue->bytes.end(), bytes, bytes + length);
    return int(length);
}

int DirectReceive(void* data, unsigned char* buffer, size_t length)
{
    size_t n = static_cast<Queue*>(data)->Take(buffer, length);
    // mbedTLS takes 0 from a receive callback to mean that the peer closed the connection, so an
    // empty queue has to be reported as WANT_READ.
    return n == 0 ? MBEDTLS_ERR_SSL_WANT_READ : int(n);
}

struct DirectShared
{
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    mbedtls_x509_crt chain, anchors;
    mbedtls_pk_context key;
    DirectShared()
    {
        const TestCertificates& certs = GetTestCertificates();
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
        // The generator keeps a pointer to the entropy context for reseeding, so the two live side
        // by side in this object, which lasts as long as the process.
        mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
        mbedtls_x509_crt_init(&chain);
        mbedtls_x509_crt_init(&anchors);
        mbedtls_pk_init(&key);
        // Parsing into the same object twice appends to its list, giving the leaf and then the
        // intermediate. The root goes only into anchors, for the client to trust.
        mbedtls_x509_crt_parse_der(&chain, certs.localhostLeaf.der.data(), certs.localhostLeaf.der.size());
        mbedtls_x509_crt_parse_der(&chain, certs.intermediate.der.data(), certs.intermediate.der.size());
        mbedtls_x509_crt_parse_der(&anchors, certs.root.der.data(), certs.root.der.size());
        mbedtls_pk_parse_key(&key, certs.localhostLeaf.keyDer.data(), certs.localhostLeaf.keyDer.size(), nullptr, 0);
    }
};

DirectShared& GetDirect()
{
    static DirectShared shared;
    return shared;
}

struct DirectConnection
{
    Pair pair;
    // Each context keeps a pointer to its configuration, so the configurations must outlive the
    // contexts; the destructor frees the contexts first.
    mbedtls_ssl_config clientConfig, serverConfig;
    mbedtls_ssl_context client, server;

    DirectConnection()
    {
        DirectShared& shared = GetDirect();
        mbedtls_ssl_config_init(&clientConfig);
        mbedtls_ssl_config_init(&serverConfig);
        mbedtls_ssl_init(&client);
        mbedtls_ssl_init(&server);
        mbedtls_ssl_config_defaults(&clientConfig, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT);
        mbedtls_ssl_config_defaults(&serverConfig, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT);
        for (mbedtls_ssl_config* config : {&clientConfig, &serverConfig})
        {
            mbedtls_ssl_conf_rng(config, mbedtls_ctr_drbg_random, &shared.drbg);
            // Major 3, minor 3 is how TLS 1.2 is numbered on the wire. Setting minimum and maximum
            // alike leaves nothing else to negotiate.
            mbedtls_ssl_conf_min_version(config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
            mbedtls_ssl_conf_max_version(config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
        }
        // By default a client in mbedTLS requires a verified server chain, so without these
        // anchors the handshake would fail.
        mbedtls_ssl_conf_ca_chain(&clientConfig, &shared.anchors, nullptr);
        mbedtls_ssl_conf_own_cert(&serverConfig, &shared.chain, &shared.key);
        // The configurations are complete before a context is attached to them; mbedTLS expects
        // them not to change once in use.
        mbedtls_ssl_setup(&client, &clientConfig);
        mbedtls_ssl_setup(&server, &serverConfig);
        // Sent to the server as the requested name and compared with the name in its certificate.
        mbedtls_ssl_set_hostname(&client, "localhost");
        mbedtls_ssl_set_bio(&client, &clientEnd, &SendTo, &ReceiveFrom, nullptr);
        mbedtls_ssl_set_bio(&server, &serverEnd, &SendTo, &ReceiveFrom, nullptr);
    }
    ~DirectConnection()
    {
        mbedtls_ssl_free(&client);
        mbedtls_ssl_free(&server);
        mbedtls_ssl_config_free(&clientConfig);
        mbedtls_ssl_config_free(&serverConfig);
    }
    bool Handshake()
    {
        for (int round = 0; round < 100; ++round)
        {
            int a = mbedtls_ssl_handshake(&client);
            int b = mbedtls_ssl_handshake(&server);
            if (a == 0 && b == 0)
                return true;
            // WANT_READ means an end is waiting for the other's bytes. WANT_WRITE needs no case,
            // because DirectSend takes everything it is given.
            if ((a != 0 && a != MBEDTLS_ERR_SSL_WANT_READ) || (b != 0 && b != MBEDTLS_ERR_SSL_WANT_READ))
                return false;
        }
        return false;
    }

    struct End
    {
        Queue* in;
        Queue* out;
    };
    // Declared below the constructor but initialised before its body runs, so the addresses given
    // to mbedtls_ssl_set_bio already refer to filled-in ends.
    End clientEnd{&pair.toClient, &pair.toServer};
    End serverEnd{&pair.toServer, &pair.toClient};

    // mbedTLS passes its callbacks a single pointer for both directions. These pick the outgoing
    // or incoming queue from the End and hand it on.
    static int SendTo(void* data, const unsigned char* bytes, size_t length) { return DirectSend(static_cast<End*>(data)->out, bytes, length); }
    static int ReceiveFrom(void* data, unsigned char* buffer, size_t length) { return DirectReceive(static_cast<End*>(data)->in, buffer, length); }
};

void BM_DirectHandshake(benchmark::State& state)
{
    // Called for its set-up alone; the direct side takes its chain and key from DirectShared.
    GetFixture();
    for (auto _ : state)
    {
        DirectConnection connection;
        if (!connection.Handshake())
            state.SkipWithError("handshake failed");
    }
}
BENCHMARK(BM_DirectHandshake)->Unit(benchmark::kMicrosecond);

void BM_DirectTransfer1MiB(benchmark::State& state)
{
    GetFixture();
    DirectConnection connection;
    if (!connection.Handshake())
        state.SkipWithError("handshake failed");
    std::vector<uint8_t> payload(kWriteChunk, 0x5A), received(kWriteChunk);
    for (auto _ : state)
    {
        for (size_t sent = 0; sent < kPayload; sent += kWriteChunk)
        {
            mbedtls_ssl_write(&connection.client, payload.data(), payload.size());
            for (size_t got = 0; got < kWriteChunk;)
            {
                int n = mbedtls_ssl_read(&connection.server, received.data(), received.size());
                // Zero or an error ends the reading of this chunk, so the inner loop can't spin on
                // a connection that yields no more data.
                if (n <= 0)
                    break;
                got += size_t(n);
            }
        }
    }
    // Counts application data, not the encrypted bytes that pass through the queues, as the
    // module's benchmark does.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPayload));
}
BENCHMARK(BM_DirectTransfer1MiB)->Unit(benchmark::kMillisecond);
} // namespace
