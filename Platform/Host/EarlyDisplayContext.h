#pragma once
// The display's context made ahead, on a thread of its own while the launch goes on (SDL's video
// start, the window, the engine's start without graphics): the driver's load goes with it, the
// context is offered to the display (EAGLEarlyContext), the host display's largest renderbuffer
// side is asked on it (the launch checks its screen against it before it goes on), and then a
// multisampled resolve is drawn on it, so that the driver compiles the resolve's shaders beside
// the main thread's start instead of at the first frame. The display takes the context only
// when its surface will resolve one, and refuses it otherwise, without waiting; a refusal that
// comes first skips the resolve. A fork() anywhere in the process while that thread runs first
// waits for it to end: a child forked in the middle of the driver's load or compile inherits
// the locks the thread held then (the address sanitiser's allocator's among them), and a child
// that allocates before its exec (the session-bus helper libdbus forks) would wait for them for
// ever. An exit while it runs first waits for it too: the driver's destructors would run under
// it. Main thread; one at a time.

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class EAGLContext;

class EarlyDisplayContext
{
public:
    // The thread's steps (tests replace them). make: the display's context, made ahead (null
    // when none can be); largest: the largest renderbuffer side, asked on that context or, null,
    // on one of its own; warm: what the display's first frame would compile, drawn on it.
    struct Steps
    {
        EAGLContext* (*make)();
        int (*largest)(EAGLContext* context);
        bool (*warm)(EAGLContext* context);
    };
    static Steps DefaultSteps();

    explicit EarlyDisplayContext(const Steps& steps = DefaultSteps());
    EarlyDisplayContext(const EarlyDisplayContext&) = delete;
    EarlyDisplayContext& operator=(const EarlyDisplayContext&) = delete;
    ~EarlyDisplayContext(); // as Drop

    // Starts the thread; without one (none could be made) Largest asks on its caller's thread.
    void Start();
    // Waits for the thread, ends the context's offer (a context not taken is released, and with
    // it the window system's display a headless fallback lets go of) and forgets the answer.
    void Drop();
    // The answer (0 when no context could be made), waiting for it but not for the resolve;
    // asked now when the thread was not started or its answer was dropped.
    int Largest();
    // Before an exit() from the launch: refuses the context (an offered one's warm-up not begun
    // is skipped) and waits for a running thread to end: it cannot be joined from there, and
    // the exit runs the driver's destructors.
    static void EndBeforeExit();

private:
    void Run();

    Steps m_Steps;
    std::thread m_Thread;
    std::mutex m_AnswerMutex;
    std::condition_variable m_Answered;
    std::optional<int> m_Largest; // under m_AnswerMutex while the thread runs
};
