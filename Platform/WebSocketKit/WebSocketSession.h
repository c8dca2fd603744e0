#pragma once
// One open connection, client or server side: the transport (a socket, TLS over it when the
// hooks wrapped it), the codec under one lock, a wake pipe for the receive thread's poll, and
// that thread's loop.
#include "Platform/WebSocketKit/WebSocketCodec.h"
#include "Platform/WebSocketKit/WebSocketKit.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace WebSocketKit
{
class Transport final : public Codec::Io
{
public:
    Transport() = default;
    Transport(int descriptor, void* tls, const WebSocketTlsHooks& hooks) : m_Descriptor(descriptor), m_Tls(tls), m_Hooks(hooks) {}
    Transport(Transport&& other) noexcept;
    Transport& operator=(Transport&& other) noexcept;
    ~Transport() { Shut(); }

    long Read(void* buffer, size_t size) override;
    long Write(const void* data, size_t size) override;
    // Ends TLS and closes the descriptor (once).
    void Shut();
    int GetDescriptor() const { return m_Descriptor; }

private:
    int m_Descriptor = -1;
    void* m_Tls = nullptr;
    WebSocketTlsHooks m_Hooks{};
};

// Whether `deadline` has passed; else the milliseconds left, capped at `slice`.
int MillisecondsLeft(std::chrono::steady_clock::time_point deadline, int slice);

class Session final : public Connection
{
public:
    Session(Transport transport, bool server, std::string leftover, uint64_t id, std::string target);
    ~Session() override;

    // The receive thread's whole life: open, messages, then error (if any) and close. Ends when
    // both close frames passed, the stream failed, the close time-out ran out, or Abandon.
    void Run(const Listener& listener);
    // No callback after the one running now; the thread ends as soon as it returns.
    void Abandon();

    bool Send(std::string_view text) override;
    void Close(uint16_t code = kCloseNormal) override;
    bool IsOpen() const override { return m_Open.load(); }
    uint64_t GetId() const override { return m_Id; }
    const std::string& GetTarget() const override { return m_Target; }

private:
    void Wake();
    void DrainAfterClose();
    // Under m_Lock: whether the loop goes on, and the poll's events and time-out.
    bool NextPoll(short& events, int& timeout);

    Transport m_Transport;
    Codec m_Codec;
    mutable std::mutex m_Lock; // the codec and the transport
    int m_WakeRead = -1;
    int m_WakeWrite = -1;
    std::atomic<bool> m_Open{false};
    std::atomic<bool> m_Abandoned{false};
    bool m_HasCloseDeadline = false;
    std::chrono::steady_clock::time_point m_CloseDeadline;
    uint64_t m_Id;
    std::string m_Target;
};
} // namespace WebSocketKit
