// The kit over the loopback: a client against the kit's own server, and raw sockets where a
// peer must misbehave (fragments, frames masked the wrong way, a wrong accept value). Every
// wait has a watchdog: a test that would hang fails instead.
#include "Platform/WebSocketKit/WebSocketHandshake.h"
#include "Platform/WebSocketKit/WebSocketKit.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace WebSocketKit
{
namespace
{
// Longer than the kit's own 10-second connect and handshake limits, so either of those expires
// before a test gives up.
constexpr auto kWatchdog = std::chrono::seconds(20);

// What one side saw, in order, with a wait that fails the test after the watchdog.
class Record
{
public:
    // Called on the receive threads while the test's thread waits, hence the lock and the wake-up.
    void Add(std::string entry)
    {
        std::lock_guard lock(m_Lock);
        m_Entries.push_back(std::move(entry));
        m_Changed.notify_all();
    }
    // Keeps the whole text under its connection's number. Server connections count from 1, and
    // RecordingListener uses 0 for a client.
    void AddMessage(uint64_t connection, std::string_view text)
    {
        std::lock_guard lock(m_Lock);
        m_Messages[connection].emplace_back(text);
        ++m_MessageCount;
        m_Changed.notify_all();
    }
    // True once `done` holds (checked under the lock); false, with a failure, at the watchdog.
    bool WaitUntil(const std::function<bool()>& done, const char* what)
    {
        std::unique_lock lock(m_Lock);
        // `done` runs with m_Lock held, so it may use Has, HasPrefix and MessageCount, but not
        // Add, Entries or Messages: they would lock the same non-recursive mutex again.
        const bool ok = m_Changed.wait_for(lock, kWatchdog, done);
        EXPECT_TRUE(ok) << "watchdog: still waiting for " << what;
        return ok;
    }
    bool WaitFor(const std::string& entry)
    {
        // Matches a whole entry and returns at once if an earlier event already left the same
        // text, so it cannot tell a second "open" from the first.
        return WaitUntil([&] { return Has(entry); }, entry.c_str());
    }
    // Unlocked: for the predicates of WaitUntil.
    bool HasPrefix(const std::string& prefix) const
    {
        // rfind with position 0 tries the start of the entry alone, so it does not search the
        // rest.
        for (const std::string& e : m_Entries)
            if (e.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    bool Has(const std::string& entry) const
    {
        for (const std::string& e : m_Entries)
            if (e == entry)
                return true;
        return false;
    }
    std::vector<std::string> Entries()
    {
        // The copy lets the test compare at leisure while other threads go on adding.
        std::lock_guard lock(m_Lock);
        return m_Entries;
    }
    std::map<uint64_t, std::vector<std::string>> Messages()
    {
        std::lock_guard lock(m_Lock);
        return m_Messages;
    }
    // Takes no lock, since WaitUntil's predicates already run under it.
    size_t MessageCount() const { return m_MessageCount; }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::vector<std::string> m_Entries;
    std::map<uint64_t, std::vector<std::string>> m_Messages;
    size_t m_MessageCount = 0;
};

Listener RecordingListener(Record& record)
{
    // The callbacks hold `record` by reference, so it must outlive the client. The tests declare
    // the Record before the Client, which destroys them in the right order.
    Listener listener;
    listener.onOpen = [&record] { record.Add("open"); };
    listener.onMessage = [&record](std::string_view text) {
        record.AddMessage(0, text);
        // The entry is cut to 40 bytes to keep the list readable; AddMessage has the full text.
        record.Add("message " + std::string(text.substr(0, 40)));
    };
    listener.onError = [&record](const std::string& message) { record.Add("error " + message); };
    listener.onClose = [&record](uint16_t code) { record.Add("close " + std::to_string(code)); };
    return listener;
}

// A server that echoes every message and records what it sees.
struct EchoServer
{
    // Declared before `server`, so it is destroyed after it: the server's threads are joined while
    // the record they write to still exists.
    Record record;
    std::unique_ptr<Server> server;
    // Read on the connection's thread without a lock, so set it before a client connects.
    bool echo = true;

    EchoServer()
    {
        ServerHandlers handlers;
        handlers.onOpen = [this](Connection& c) { record.Add("open " + c.GetTarget()); };
        handlers.onMessage = [this](Connection& c, std::string_view text) {
            // Recorded before the echo goes out, so a client that has seen the echo can rely on
            // the message being in this record.
            record.AddMessage(c.GetId(), text);
            if (echo)
                c.Send(text);
        };
        handlers.onClose = [this](Connection&, uint16_t code) { record.Add("close " + std::to_string(code)); };
        // The port stays 0, so the system picks a free one and Address asks the server for it.
        ServerOptions options;
        options.path = "/events";
        server = std::make_unique<Server>(options, handlers);
        std::string error;
        // A constructor cannot use ASSERT_TRUE, which returns from the function it stands in.
        EXPECT_TRUE(server->Start(&error)) << error;
    }
    std::string Address(const char* target = "/events?v=1") const
    {
        return "ws://127.0.0.1:" + std::to_string(server->GetPort()) + target;
    }
};

// A plain TCP connection to a loopback port.
int ConnectRaw(uint16_t port)
{
    // The caller owns the descriptor and closes it.
    const int descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(0, ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    return descriptor;
}

void WriteRaw(int descriptor, const std::string& bytes)
{
    // Expects a single send to take everything, so it is meant for short texts. MSG_NOSIGNAL turns
    // a write to a closed peer into a failed check instead of a SIGPIPE that ends the process.
    ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL));
}

// Reads until `bytes` holds at least `count` bytes or the peer ends (bounded by the watchdog).
std::string ReadRaw(int descriptor, size_t count)
{
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
    char buffer[4096];
    // Polling in 100 ms steps lets the deadline be tested again. The result can be longer than
    // `count`, as a receive takes up to a whole buffer, or shorter when the peer ends or time runs
    // out.
    while (bytes.size() < count && std::chrono::steady_clock::now() < deadline)
    {
        pollfd fd{descriptor, POLLIN, 0};
        if (::poll(&fd, 1, 100) <= 0)
            continue;
        const ssize_t got = ::recv(descriptor, buffer, sizeof(buffer), 0);
        if (got <= 0)
            break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

// One frame of up to 125 bytes, masked with a fixed key when `masked`.
std::string Frame(bool fin, uint8_t opcode, const std::string& payload, bool masked)
{
    std::string frame;
    // The top bit of the first byte marks the final fragment and that of the second marks masking.
    // An unmasked final text "Hello" becomes 0x81 0x05 and its five letters, 7 bytes. Lengths
    // above 125 would need the extended forms.
    frame += static_cast<char>((fin ? 0x80 : 0) | opcode);
    frame += static_cast<char>((masked ? 0x80 : 0) | payload.size());
    const char key[4] = {0x11, 0x22, 0x33, 0x44};
    if (masked)
        frame.append(key, 4);
    // Masking XORs byte i with key byte i % 4: 'H' is 0x48 and becomes 0x59 with 0x11. The server
    // undoes it with the same operation.
    for (size_t i = 0; i < payload.size(); ++i)
        frame += masked ? static_cast<char>(payload[i] ^ key[i % 4]) : payload[i];
    return frame;
}

// A raw client through the upgrade: the descriptor, the server's answer read.
int UpgradeRaw(uint16_t port)
{
    const int descriptor = ConnectRaw(port);
    WriteRaw(descriptor, Handshake::BuildRequest("127.0.0.1", "/events", Handshake::NewKey()));
    // A count of 1 returns after the first chunk that arrives; the check needs just the start of
    // the status line.
    const std::string answer = ReadRaw(descriptor, 1);
    EXPECT_EQ(0u, answer.find("HTTP/1.1 101")) << answer;
    return descriptor;
}

// The close code of the first close frame (unmasked, from a server) in `bytes`; 0 when none.
int CloseCodeIn(const std::string& bytes)
{
    // Steps from frame to frame by the 2 header bytes plus the 7-bit length, so it suits short
    // unmasked frames. For 88 02 03 EA the code is 3 * 256 + 234 = 1002.
    size_t at = 0;
    while (at + 2 <= bytes.size())
    {
        const auto opcode = static_cast<uint8_t>(bytes[at]) & 0x0F;
        const size_t length = static_cast<uint8_t>(bytes[at + 1]) & 0x7F;
        if (opcode == 0x8 && length >= 2 && at + 4 <= bytes.size())
            return (static_cast<uint8_t>(bytes[at + 2]) << 8) | static_cast<uint8_t>(bytes[at + 3]);
        at += 2 + length;
    }
    return 0;
}
} // namespace

TEST(WebSocketKitTests, MessagesGoBothWaysAndCloseEndsTheReceiveThread)
{
    EchoServer echo;
    Record record;
    Client client(echo.Address(), RecordingListener(record));
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.Send("early")) << "not open yet";
    std::string error;
    ASSERT_TRUE(client.Connect(&error)) << error;
    EXPECT_TRUE(client.Connect()) << "already open";
    // Connect returning says nothing of whether the server's own onOpen has run, so that is
    // awaited separately.
    ASSERT_TRUE(echo.record.WaitFor("open /events?v=1"));
    EXPECT_TRUE(client.Send("h\xC3\xA9llo"));
    ASSERT_TRUE(record.WaitFor("message h\xC3\xA9llo"));
    client.Close();
    ASSERT_TRUE(record.WaitFor("close 1000"));
    EXPECT_TRUE(echo.record.WaitFor("close 1000"));
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.Send("late"));
    // Comparing the whole list shows that each callback came once, in order, and that a normal
    // close raises no error.
    EXPECT_EQ((std::vector<std::string>{"open", "message h\xC3\xA9llo", "close 1000"}), record.Entries());

    // The server closes; the client's thread ends; a reconnect opens again.
    ASSERT_TRUE(client.Connect(&error)) << error;
    // The record still holds "open /events?v=1" from the first connection, so the accepted count
    // is what tells the two apart. The second onOpen wakes the wait.
    ASSERT_TRUE(echo.record.WaitUntil([&] { return echo.server->GetAcceptedCount() == 2; }, "the second connection"));
    echo.server->Stop();
    // "close 1000" is left over from the first connection, so the wait names the code that Stop
    // sends.
    ASSERT_TRUE(record.WaitUntil([&] { return record.Has("close 1001"); }, "the server's close"));
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.Connect(&error)) << "the server is gone";
    EXPECT_NE(std::string::npos, error.find("connect")) << error;
}

TEST(WebSocketKitTests, ThreeSendersKeepEachTheirOrder)
{
    EchoServer echo;
    // Without echoes the client just sends, and the server's record is the one place to check.
    echo.echo = false;
    Record record;
    Client client(echo.Address(), RecordingListener(record));
    ASSERT_TRUE(client.Connect());
    constexpr int kSenders = 3;
    constexpr int kMessages = 10000;
    // Message 123 of sender 2 is "2:123" followed by 123 % 50 = 23 x's. Texts have at most 55
    // bytes, so all 30000 stay below 2 MB even with their frame headers, far under
    // kMaxQueuedSendBytes: the backlog limit cannot make Send return false here.
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s)
        senders.emplace_back([&client, s] {
            for (int i = 0; i < kMessages; ++i)
                ASSERT_TRUE(client.Send(std::to_string(s) + ":" + std::to_string(i) + std::string(i % 50, 'x')));
        });
    for (std::thread& sender : senders)
        sender.join();
    ASSERT_TRUE(echo.record.WaitUntil([&] { return echo.record.MessageCount() == kSenders * kMessages; }, "every message"));
    const auto messages = echo.record.Messages();
    ASSERT_EQ(1u, messages.size());
    // The index due next from each sender. The senders may interleave freely, but a lost, repeated
    // or swapped message breaks its own sender's count.
    int next[kSenders] = {};
    for (const std::string& text : messages.begin()->second)
    {
        const int sender = text[0] - '0';
        const size_t colon = text.find(':');
        const int index = std::stoi(text.substr(colon + 1));
        ASSERT_EQ(next[sender], index) << "sender " << sender;
        // The length follows from the index: for "2:123" it is 2 + 3 + 23 = 28. Bytes mixed in
        // from another message or cut off would change it.
        ASSERT_EQ(text.size(), colon + 1 + std::to_string(index).size() + index % 50) << "whole";
        ++next[sender];
    }
}

TEST(WebSocketKitTests, FragmentsAreJoinedAndWrongMaskingIsAProtocolError)
{
    EchoServer echo;
    const int descriptor = UpgradeRaw(echo.server->GetPort());
    // "Hello" in three fragments with a ping between them (control frames may interleave).
    WriteRaw(descriptor, Frame(false, 0x1, "He", true) + Frame(true, 0x9, "p", true) + Frame(false, 0x0, "l", true) +
                             Frame(true, 0x0, "lo", true));
    ASSERT_TRUE(echo.record.WaitUntil([&] { return echo.record.MessageCount() == 1; }, "the joined message"));
    EXPECT_EQ("Hello", echo.record.Messages().begin()->second.front());
    // The pong, then the echo, unmasked.
    const std::string answers = ReadRaw(descriptor, 3 + 7);
    // The pong repeats the ping's "p" in 3 bytes and the echo of "Hello" takes 7. The pong comes
    // first because the ping arrived before the last fragment.
    EXPECT_EQ(Frame(true, 0xA, "p", false) + Frame(true, 0x1, "Hello", false), answers);
    // An unmasked frame from a client: close 1002.
    WriteRaw(descriptor, Frame(true, 0x1, "bare", false));
    // A close frame carrying just its code is 4 bytes: two of header and two of code.
    EXPECT_EQ(1002, CloseCodeIn(ReadRaw(descriptor, 4)));
    ::close(descriptor);
    EXPECT_EQ(1u, echo.record.MessageCount());

    // A binary message is refused (1003); a text message that is no UTF-8 closes 1007.
    for (const auto& [opcode, payload, code] : {std::tuple<uint8_t, std::string, int>{0x2, "bin", 1003}, {0x1, "\xC3(", 1007}})
    {
        // Each case ends its connection, so each gets a new one. In the 1007 case, C3 announces a
        // continuation byte and '(' is none.
        const int raw = UpgradeRaw(echo.server->GetPort());
        WriteRaw(raw, Frame(true, opcode, payload, true));
        EXPECT_EQ(code, CloseCodeIn(ReadRaw(raw, 4)));
        ::close(raw);
    }
}

TEST(WebSocketKitTests, ServerFramesMustNotBeMaskedAndBoundsClose)
{
    // A raw server: the right upgrade answer, then what each case sends.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // sin_port stays 0, so bind picks a free port; getsockname then writes it back into `address`
    // for the URL.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)));
    ASSERT_EQ(0, ::listen(listener, 4));
    socklen_t size = sizeof(address);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    const std::string url = "ws://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";

    const std::string big(2u << 20, 'a');
    // 0x81 is a final text frame. 0x7F is an unmasked length of 127, which says that the real
    // length follows in eight bytes, highest first: 2 MiB is 00 00 00 00 00 20 00 00.
    std::string bigFrame = "\x81\x7F";
    for (int shift = 56; shift >= 0; shift -= 8)
        bigFrame += static_cast<char>((big.size() >> shift) & 0xFF);
    bigFrame += big;
    const struct
    {
        const char* name;
        bool wrongAccept;
        std::string after;
        // For the wrong accept value this text is looked for in the first entry; for the other
        // rows it must equal the last entry.
        const char* expect;
    } rows[] = {
        {"wrong accept", true, "", "error WebSocket upgrade"},
        {"masked server frame", false, Frame(true, 0x1, "m", true), "close 1002"},
        {"2 MiB message", false, bigFrame, "close 1009"},
        {"invalid UTF-8", false, Frame(true, 0x1, "\xFF", false), "close 1007"},
        {"close from the server", false, Frame(true, 0x8, "\x03\xE8", false), "close 1000"},
    };
    for (const auto& row : rows)
    {
        Record record;
        // Connect blocks until the upgrade is answered, so the peer needs its own thread. The
        // socket already listens, so it does not matter which side runs first.
        std::thread server([&] {
            const int peer = ::accept(listener, nullptr, nullptr);
            std::string request = ReadRaw(peer, 1);
            // 19 is the length of "Sec-WebSocket-Key: ", and the key behind it has 24 characters.
            const size_t keyAt = request.find("Sec-WebSocket-Key: ") + 19;
            const std::string key = request.substr(keyAt, 24);
            WriteRaw(peer, Handshake::BuildAcceptResponse(row.wrongAccept ? "AAAAAAAAAAAAAAAAAAAAAA==" : key));
            if (!row.after.empty())
            {
                // Written whole in a loop: the 2 MiB frame does not fit the socket at once.
                size_t sent = 0;
                while (sent < row.after.size())
                {
                    const ssize_t n = ::send(peer, row.after.data() + sent, row.after.size() - sent, MSG_NOSIGNAL);
                    // The client can refuse the large message from its announced length and close
                    // early, so a failed send ends the loop without failing the test.
                    if (n <= 0)
                        break;
                    sent += static_cast<size_t>(n);
                }
                // Holds the socket open until the client has answered or ended; closing straight
                // after the send could cut off its close handshake.
                ReadRaw(peer, 1); // the client's close frame
            }
            ::close(peer);
        });
        Client client(url, RecordingListener(record));
        const bool connected = client.Connect();
        EXPECT_EQ(!row.wrongAccept, connected) << row.name;
        if (row.wrongAccept)
            EXPECT_NE(std::string::npos, record.Entries().at(0).find(row.expect)) << record.Entries().at(0);
        else
            EXPECT_TRUE(record.WaitUntil([&] { return record.HasPrefix("close"); }, row.name));
        // The thread refers to `row` and `record`, so it must end before this pass of the loop
        // does.
        server.join();
        if (!row.wrongAccept)
        {
            const auto entries = record.Entries();
            EXPECT_EQ(row.expect, entries.back()) << row.name;
            // Two entries mean that the refused frames reached neither onMessage nor onError.
            EXPECT_EQ(2u, entries.size()) << "open, close: " << row.name;
        }
    }
    ::close(listener);
}

TEST(WebSocketKitTests, SecureAddressesNeedTheTlsHooks)
{
    Record record;
    Client client("wss://127.0.0.1:1/events", RecordingListener(record));
    std::string error;
    EXPECT_FALSE(client.Connect(&error));
    EXPECT_NE(std::string::npos, error.find("TLS")) << error;
    // The text returned through `error` is the one raised as onError, once, and a connection that
    // never opened raises no onClose.
    EXPECT_EQ(std::vector<std::string>{"error " + error}, record.Entries());
    // The constructor takes any address; a wrong scheme comes out at Connect.
    Client bad("http://127.0.0.1/", RecordingListener(record));
    EXPECT_FALSE(bad.Connect(&error));
    EXPECT_NE(std::string::npos, error.find("ws://")) << error;
}

TEST(WebSocketKitTests, TheServerRefusesOtherPathsAndWhileRefusing)
{
    EchoServer echo;
    Record record;
    std::string error;
    Client wrongPath(echo.Address("/other"), RecordingListener(record));
    EXPECT_FALSE(wrongPath.Connect(&error));
    EXPECT_NE(std::string::npos, error.find("404")) << error;
    echo.server->SetRefusing(true);
    Client refused(echo.Address(), RecordingListener(record));
    EXPECT_FALSE(refused.Connect(&error));
    EXPECT_NE(std::string::npos, error.find("503")) << error;
    echo.server->SetRefusing(false);
    // The same client that was just refused connects now, so a failed Connect leaves it usable.
    EXPECT_TRUE(refused.Connect(&error)) << error;
}

TEST(WebSocketKitTests, ACallbackMayDestroyItsClient)
{
    EchoServer echo;
    Record record;
    auto* client = new Client(echo.Address(), {});
    Listener listener = RecordingListener(record);
    // Captures the pointer variable itself, so the callback deletes the client that is in it when
    // the message comes: the second one, made below with this listener.
    listener.onMessage = [&record, &client](std::string_view text) {
        record.Add("message " + std::string(text));
        // Runs on the client's own receive thread, where the destructor does not join. The lambda
        // uses its captures after this line, so the kit must keep the listener alive until the
        // callback returns.
        delete client;
        client = nullptr;
        record.Add("destroyed");
    };
    delete client;
    client = new Client(echo.Address(), listener);
    ASSERT_TRUE(client->Connect());
    ASSERT_TRUE(client->Send("bye"));
    ASSERT_TRUE(record.WaitFor("destroyed"));
    // The destructor closes with 1001, which the server sees although the client object is gone.
    EXPECT_TRUE(echo.record.WaitFor("close 1001"));
    EXPECT_EQ((std::vector<std::string>{"open", "message bye", "destroyed"}), record.Entries()) << "no callback after";
}

TEST(WebSocketKitTests, CloseCancelsAConnectWaitingForASlowServer)
{
    EchoServer echo;
    // 30 seconds is beyond the client's 10-second handshake limit, so without the Close the
    // attempt would end with a time-out and not with "cancelled".
    echo.server->SetHandshakeDelay(30000);
    Record record;
    Client client(echo.Address(), RecordingListener(record));
    std::thread closer([&client] {
        // Gives Connect time to get as far as waiting for the server's answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        client.Close();
    });
    std::string error;
    EXPECT_FALSE(client.Connect(&error));
    // The thread uses `client`, and destroying a std::thread that was not joined ends the process.
    closer.join();
    EXPECT_NE(std::string::npos, error.find("cancelled")) << error;
}
} // namespace WebSocketKit
