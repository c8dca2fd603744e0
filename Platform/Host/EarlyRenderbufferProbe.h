#pragma once
// The largest renderbuffer side of the host's display (EAGLContext::hostMaxRenderbufferSize),
// asked on a thread of its own while the launch goes on (SDL's video start and the window): the
// driver's load and the probe's context need no window. A fork() anywhere in the process while
// that thread runs first waits for it to end: a child forked in the middle of the driver's load
// inherits the locks the thread held then (the address sanitiser's allocator's among them), and
// a child that allocates before its exec (the session-bus helper libdbus forks) would wait for
// them for ever. Main thread; one probe at a time.

#include <optional>
#include <thread>

class EarlyRenderbufferProbe
{
public:
    using Query = int (*)();

    explicit EarlyRenderbufferProbe(Query query = nullptr); // null: hostMaxRenderbufferSize
    EarlyRenderbufferProbe(const EarlyRenderbufferProbe&) = delete;
    EarlyRenderbufferProbe& operator=(const EarlyRenderbufferProbe&) = delete;
    ~EarlyRenderbufferProbe(); // waits for the thread

    // Starts the thread; without one (none could be made) Largest asks on its caller's thread.
    void Start();
    // Waits for the thread and forgets its answer: a host that fell back to headless asks its
    // own display.
    void Drop();
    // The answer (0 when no context could be made), waiting for the thread; asked now when the
    // probe was not started or its answer was dropped.
    int Largest();

private:
    Query m_Query;
    std::thread m_Thread;
    std::optional<int> m_Largest;
};
