#pragma once
// A port on 127.0.0.1 that refuses every connection for as long as this lives: a socket bound
// there and never listening. Unlike a port freed after use, no other process can take it in the
// meantime and answer (or hold) a test's request.
#include <cstdint>

class RefusingLoopbackPort
{
public:
    RefusingLoopbackPort();
    ~RefusingLoopbackPort();
    RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
    RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;

    uint16_t Port() const { return m_Port; }

private:
    int m_Socket = -1;
    uint16_t m_Port = 0;
};
