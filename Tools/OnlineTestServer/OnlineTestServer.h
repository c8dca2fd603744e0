#pragma once
// The online client's loopback test server: the event-socket protocol over the WebSocket
// kit's server at "/events". On each connection it sends the handshake 0{"id":"<n>"}, answers
// '2' with '3', sends its own '2' every ping period, and logs every frame in and out with its
// connection ("<n> in <frame>", "<n> out <frame>"). Tests script it: frames to send, events to
// acknowledge, and faults. Event bodies are read with RapidJSON, apart from the client's model.
// Thread-safe; the log waits have a watchdog.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OnlineTestServer
{
struct Options
{
    uint16_t port = 0;
    int pingPeriodMilliseconds = 0; // 0: the server sends no pings of its own
    // The game's protocol (GameProtocol.h) answers the game's events; its lines join the log
    // ("<n> game <what>").
    bool game = false;
    // With the game: the practice opponent (GameProtocol::AddPracticeOpponent).
    bool practiceOpponent = false;
};

class TestServer
{
public:
    explicit TestServer(Options options = {});
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Listens on 127.0.0.1 (and ::1); false with the reason.
    bool Start(std::string* error = nullptr);
    // Closes every connection and stops listening; Start again listens on the same port.
    void Stop();
    uint16_t GetPort() const;
    // The client's server text: "127.0.0.1:<port>".
    std::string GetServerText() const;

    // A frame to every open connection (sent as it stands: any bytes).
    void SendToAll(const std::string& frame);
    // Closes every open connection (code 1000).
    void CloseAll();

    // Events that ask for an acknowledgement ('42<id>[...]') are answered at once with
    // '43<id>' + `body`; an empty body turns the answers off.
    void SetAckBody(const std::string& body);
    // Faults.
    void SetAnswerPings(bool answer);
    void SetCloseAfterFrames(int frames); // a connection is closed after this many frames in; 0: never
    void SetRefusing(bool refusing);      // upgrades answered 503
    void SetHandshakeDelay(int milliseconds);
    // The handshake frame sent on open; empty: the normal 0{"id":"<n>"}.
    void SetHandshake(const std::string& frame);

    // A room key the game's room list shows as it stands (a stale or hostile entry).
    void AddListedKey(const std::string& key);

    std::vector<std::string> Log() const;
    // Waits (at most 20 s) until some log line equals `line`; false at the watchdog.
    bool WaitForLine(const std::string& line) const;
    // Waits until `done` holds for the log (checked on every new line); false at the watchdog.
    bool WaitUntil(const std::function<bool(const std::vector<std::string>&)>& done) const;
    uint64_t GetAcceptedCount() const;
    // Where each log line also goes (the program prints them); null: nowhere.
    void SetLogSink(std::function<void(const std::string&)> sink);

private:
    struct State;
    std::shared_ptr<State> m_State;
};
} // namespace OnlineTestServer
