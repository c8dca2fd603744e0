/*
 * Runs a scriptable WebSocket server that answers an event protocol and records the traffic for
 * tests to wait on. Start wires three handlers to one shared State: opening registers the
 * connection and sends the handshake, a message is logged and then answered by up to three steps
 * (pong, acknowledgement, game), and closing unregisters the connection before the game hears of
 * it. State::lock guards the log, the fault settings, the open connections and the game, while a
 * second lock serves only the stopping of the ping thread. Waiting tests sleep on a condition
 * variable that is signalled whenever lines are added.
 */
#include "Tools/OnlineTestServer/OnlineTestServer.h"

#include "Platform/WebSocketKit/WebSocketKit.h"
#include "Tools/OnlineTestServer/GameProtocol.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace OnlineTestServer
{
namespace
{
// The longest WaitUntil sleeps, so a test whose line never comes fails instead of hanging.
constexpr auto kWatchdog = std::chrono::seconds(20);
} // namespace

// Functions named ...Locked, and Deliver, expect `lock` to be held already; Log and Send take it
// themselves. The mutex is not recursive, so calling the second kind with the lock held would
// deadlock.
struct TestServer::State
{
    Options options;
    std::unique_ptr<WebSocketKit::Server> server;
    uint16_t port = 0;

    mutable std::mutex lock; // everything below
    mutable std::condition_variable logged;
    std::vector<std::string> log;
    std::function<void(const std::string&)> sink;
    // Borrowed pointers, present from onOpen to onClose. Using one taken from this map is valid
    // only while `lock` is held, because onClose needs the same lock to remove it.
    std::map<uint64_t, WebSocketKit::Connection*> open;
    std::map<uint64_t, int> framesIn;
    std::string ackBody;
    std::string handshake;
    bool answerPings = true;
    int closeAfterFrames = 0;
    bool refusing = false;
    int handshakeDelay = 0;
    GameProtocol game;

    std::thread pinger;
    // Guards `stopping` alone. The ping thread takes `lock` while holding this one, so code
    // holding `lock` must never take pingLock.
    std::mutex pingLock;
    std::condition_variable pingWake;
    bool stopping = false;

    void Log(uint64_t connection, const char* direction, std::string_view frame)
    {
        std::lock_guard guard(lock);
        LogLocked(connection, direction, frame);
    }
    void LogLocked(uint64_t connection, const char* direction, std::string_view frame)
    {
        // Frames are cut to 256 bytes, so a wait for the line of a longer frame has to name the
        // cut text.
        std::string line = std::to_string(connection) + " " + direction + " " + std::string(frame.substr(0, 256));
        // The sink runs with the lock held: one that called back into a locking method of
        // TestServer would deadlock.
        if (sink)
            sink(line);
        log.push_back(std::move(line));
        logged.notify_all();
    }

    void Send(WebSocketKit::Connection& connection, const std::string& frame)
    {
        // Logged before sending, so a client's reply can't appear in the log ahead of the frame it
        // answers.
        Log(connection.GetId(), "out", frame);
        connection.Send(frame);
    }

    // An event asking for an acknowledgement: '42' + digits + a JSON array whose first element
    // is a string. Answered with '43' + the id + the body.
    void MaybeAcknowledge(WebSocketKit::Connection& connection, std::string_view frame, const std::string& body)
    {
        if (body.empty() || frame.substr(0, 2) != "42")
            return;
        size_t end = 2;
        while (end < frame.size() && frame[end] >= '0' && frame[end] <= '9')
            ++end;
        // No digits means the event asks for no acknowledgement; ids of more than nine digits are
        // left unanswered too.
        if (end == 2 || end - 2 > 9)
            return;
        rapidjson::Document document;
        const std::string json(frame.substr(end));
        // The iterative parser keeps its stack on the heap, so deeply nested JSON from a client
        // can't overflow the thread's stack.
        document.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
        if (document.HasParseError() || !document.IsArray() || document.Empty() || !document[0].IsString())
        {
            Log(connection.GetId(), "refused", std::string("event body: ") + rapidjson::GetParseError_En(document.GetParseError()));
            return;
        }
        // With the body [true], the frame 4217["join"] has its digits end at index 4, so the id is
        // "17" and the answer is 4317[true].
        Send(connection, "43" + std::string(frame.substr(2, end - 2)) + body);
    }

    void OnMessage(WebSocketKit::Connection& connection, std::string_view frame)
    {
        bool answerPing = false;
        bool close = false;
        std::string body;
        {
            // The settings are read with the frame's line: a test that saw the line and then
            // changes them changes what the next frames get, never this one's answer.
            std::lock_guard guard(lock);
            LogLocked(connection.GetId(), "in", frame);
            answerPing = answerPings;
            body = ackBody;
            // Counted per connection and compared in the same locked step. With a limit of 3, the
            // third frame still gets its answers below and only then is the connection closed.
            const int frames = ++framesIn[connection.GetId()];
            close = closeAfterFrames > 0 && frames >= closeAfterFrames;
        }
        if (frame == "2" && answerPing)
            Send(connection, "3");
        MaybeAcknowledge(connection, frame, body);
        if (options.game)
            PlayGame(connection.GetId(), frame);
        if (close)
        {
            Log(connection.GetId(), "closes", "after its frame limit");
            connection.Close();
        }
    }

    // An event of the root namespace ('42', an optional acknowledgement id, then the JSON
    // array of name and data) through the game's protocol; its lines and frames go out in order.
    void PlayGame(uint64_t from, std::string_view frame)
    {
        if (frame.substr(0, 2) != "42")
            return;
        size_t start = 2;
        while (start < frame.size() && frame[start] >= '0' && frame[start] <= '9')
            ++start;
        rapidjson::Document document;
        const std::string json(frame.substr(start));
        document.Parse<rapidjson::kParseIterativeFlag>(json.c_str(), json.size());
        // Parsing is done before the lock is taken. From here it is held through the game's answer
        // and its delivery, so events from two connections can't interleave their lines or frames.
        std::lock_guard guard(lock);
        if (document.HasParseError() || !document.IsArray() || document.Empty() || document.Size() > 2 || !document[0].IsString())
        {
            LogLocked(from, "game", "refused an event that is no name and data");
            return;
        }
        const rapidjson::Value* data = document.Size() == 2 ? &document[1] : nullptr;
        // OnEvent runs first, as the argument, so the lines Deliver then takes from the game
        // include this event's.
        Deliver(game.OnEvent(from, document[0].GetString(), data));
    }

    // Under the lock: the protocol's lines, then its frames (a connection leaves `open` before
    // it is freed).
    void Deliver(const std::vector<Outgoing>& frames)
    {
        for (const std::string& line : game.TakeLines())
        {
            if (sink)
                sink(line);
            log.push_back(line);
        }
        // Frames are the outer loop, so each recipient gets them in the game's order. A frame for
        // a connection that is no longer open is dropped without a line.
        for (const Outgoing& outgoing : frames)
            for (const auto& [id, connection] : open)
                if (outgoing.connection == kEveryConnection || outgoing.connection == id)
                {
                    LogLocked(id, "out", outgoing.frame);
                    connection->Send(outgoing.frame);
                }
        logged.notify_all();
    }

    void PingLoop()
    {
        std::unique_lock guard(pingLock);
        // wait_for gives false when the period runs out, which sends a round of pings, and true
        // once `stopping` is set, which ends the loop. The first ping therefore comes one full
        // period after the start.
        while (!pingWake.wait_for(guard, std::chrono::milliseconds(options.pingPeriodMilliseconds), [this] { return stopping; }))
        {
            std::vector<WebSocketKit::Connection*> targets;
            {
                std::lock_guard logGuard(lock);
                for (const auto& [id, connection] : open)
                    targets.push_back(connection);
                // Sent under the lock: a connection leaves `open` before it is freed.
                for (WebSocketKit::Connection* connection : targets)
                {
                    log.push_back(std::to_string(connection->GetId()) + " out 2");
                    if (sink)
                        sink(log.back());
                    connection->Send("2");
                }
                logged.notify_all();
            }
        }
    }
};

TestServer::TestServer(Options options) : m_State(std::make_shared<State>())
{
    m_State->options = options;
    m_State->port = options.port;
    if (options.game && options.practiceOpponent)
        m_State->game.AddPracticeOpponent();
}

TestServer::~TestServer()
{
    Stop();
}

bool TestServer::Start(std::string* error)
{
    State& state = *m_State;
    if (state.server)
        return true;
    WebSocketKit::ServerHandlers handlers;
    // The handlers hold State by reference, so the server must be gone before State is; the
    // destructor's Stop sees to that.
    handlers.onOpen = [&state](WebSocketKit::Connection& connection) {
        std::string handshake;
        {
            std::lock_guard guard(state.lock);
            state.open[connection.GetId()] = &connection;
            handshake = state.handshake;
        }
        state.Log(connection.GetId(), "open", connection.GetTarget());
        // Connection 7 gets 0{"id":"7"} unless a test has set its own handshake. The lock was
        // released above because Log and Send take it.
        state.Send(connection, handshake.empty() ? "0{\"id\":\"" + std::to_string(connection.GetId()) + "\"}" : handshake);
    };
    handlers.onMessage = [&state](WebSocketKit::Connection& connection, std::string_view text) { state.OnMessage(connection, text); };
    handlers.onClose = [&state](WebSocketKit::Connection& connection, uint16_t code) {
        {
            std::lock_guard guard(state.lock);
            // Removed before the game is told, so a frame the game sends to every connection skips
            // the one that is closing.
            state.open.erase(connection.GetId());
            state.LogLocked(connection.GetId(), "close", std::to_string(code));
            if (state.options.game)
                state.Deliver(state.game.OnClose(connection.GetId()));
        }
    };
    WebSocketKit::ServerOptions options;
    options.port = state.port;
    options.path = "/events";
    state.server = std::make_unique<WebSocketKit::Server>(options, handlers);
    {
        // Faults set before Start, or kept from an earlier run, are carried over to the new
        // server.
        std::lock_guard guard(state.lock);
        state.server->SetRefusing(state.refusing);
        state.server->SetHandshakeDelay(state.handshakeDelay);
    }
    if (!state.server->Start(error))
    {
        // Dropped so that a later Start tries again instead of returning true at the check above.
        state.server.reset();
        return false;
    }
    // Keeps the port actually bound when 0 was asked for, so a Start after Stop listens on the
    // same one.
    state.port = state.server->GetPort();
    // Must be cleared before the thread starts: left true from an earlier Stop, it would end the
    // ping loop at once.
    state.stopping = false;
    if (state.options.pingPeriodMilliseconds > 0)
        state.pinger = std::thread([&state] { state.PingLoop(); });
    return true;
}

void TestServer::Stop()
{
    State& state = *m_State;
    {
        std::lock_guard guard(state.pingLock);
        // Set under pingLock so that the ping thread can't miss the wake-up between testing the
        // flag and going to sleep.
        state.stopping = true;
    }
    // The ping thread is joined before the server goes, since it sends through the server's
    // connections. `lock` is not held here because onClose takes it.
    state.pingWake.notify_all();
    if (state.pinger.joinable())
        state.pinger.join();
    if (state.server)
        state.server->Stop();
    state.server.reset();
}

uint16_t TestServer::GetPort() const
{
    return m_State->port;
}

std::string TestServer::GetServerText() const
{
    return "127.0.0.1:" + std::to_string(m_State->port);
}

void TestServer::SendToAll(const std::string& frame)
{
    std::lock_guard guard(m_State->lock);
    for (const auto& [id, connection] : m_State->open)
    {
        m_State->log.push_back(std::to_string(id) + " out " + frame.substr(0, 256));
        connection->Send(frame);
    }
    m_State->logged.notify_all();
}

void TestServer::CloseAll()
{
    std::lock_guard guard(m_State->lock);
    for (const auto& [id, connection] : m_State->open)
        connection->Close();
}

void TestServer::SetAckBody(const std::string& body)
{
    std::lock_guard guard(m_State->lock);
    m_State->ackBody = body;
}

void TestServer::SetAnswerPings(bool answer)
{
    std::lock_guard guard(m_State->lock);
    m_State->answerPings = answer;
}

void TestServer::SetCloseAfterFrames(int frames)
{
    std::lock_guard guard(m_State->lock);
    m_State->closeAfterFrames = frames;
}

void TestServer::SetRefusing(bool refusing)
{
    std::lock_guard guard(m_State->lock);
    m_State->refusing = refusing;
    // With no server running the value is only stored, and the next Start applies it.
    if (m_State->server)
        m_State->server->SetRefusing(refusing);
}

void TestServer::SetHandshakeDelay(int milliseconds)
{
    std::lock_guard guard(m_State->lock);
    m_State->handshakeDelay = milliseconds;
    if (m_State->server)
        m_State->server->SetHandshakeDelay(milliseconds);
}

void TestServer::SetHandshake(const std::string& frame)
{
    std::lock_guard guard(m_State->lock);
    m_State->handshake = frame;
}

void TestServer::AddListedKey(const std::string& key)
{
    std::lock_guard guard(m_State->lock);
    m_State->game.AddListedKey(key);
}

std::vector<std::string> TestServer::Log() const
{
    std::lock_guard guard(m_State->lock);
    return m_State->log;
}

bool TestServer::WaitForLine(const std::string& line) const
{
    // Compares whole lines over the entire log, so an equal line from before the call satisfies
    // the wait at once.
    return WaitUntil([&line](const std::vector<std::string>& log) {
        for (const std::string& entry : log)
            if (entry == line)
                return true;
        return false;
    });
}

bool TestServer::WaitUntil(const std::function<bool(const std::vector<std::string>&)>& done) const
{
    std::unique_lock guard(m_State->lock);
    // `done` is tested before the first sleep and again at each wake-up, with the lock held, so it
    // must use the log it is given and not call Log().
    return m_State->logged.wait_for(guard, kWatchdog, [&] { return done(m_State->log); });
}

uint64_t TestServer::GetAcceptedCount() const
{
    // The count belongs to the server object, so it reads 0 before Start and after Stop.
    return m_State->server ? m_State->server->GetAcceptedCount() : 0;
}

void TestServer::SetLogSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard guard(m_State->lock);
    m_State->sink = std::move(sink);
}
} // namespace OnlineTestServer
