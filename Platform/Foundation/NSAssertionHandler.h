#pragma once
// The platform's assertion handler: a failed check in the application layer is reported with
// its source and line and execution goes on. Main thread.

class NSAssertionHandler
{
public:
    static NSAssertionHandler& currentHandler();

    // Logs "file:line: message" through NSLog as an error and returns; fatal reports abort.
    void handleFailureInMethod(const char* method, const char* file, int line, const char* message);
    void handleFatalFailure(const char* file, int line, const char* message) __attribute__((noreturn));
};
