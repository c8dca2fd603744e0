#pragma once
// Wakes a task's connection thread from its waits (on the socket, on the body stream, on the
// delegate's answer): an eventfd a signal stays pending on until the thread takes it. Any thread.
#include <cstdint>

struct URLSessionWake
{
    URLSessionWake();
    ~URLSessionWake();
    URLSessionWake(const URLSessionWake&) = delete;
    URLSessionWake& operator=(const URLSessionWake&) = delete;

    void Signal();
    // Takes a pending signal.
    void Clear();
    // Waits up to milliseconds (-1: without end) for a signal; true when one came.
    bool Wait(int milliseconds);

    int fd; // -1 when the system had no descriptor to give
};
