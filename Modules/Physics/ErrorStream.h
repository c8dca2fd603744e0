#pragma once
// The physics kit's error reports as engine log entries. Any thread.
#include "Platform/PhysicsKit/PhysicsKit.h"

class ErrorStream final : public PhysicsKit::ErrorCallback
{
public:
    // Debug and performance warnings are dropped; debug info is a plain log entry; every other
    // code is an error at the kit's file and line. The text is "[Physics.PhysX] <message>", cut
    // to fit 10,240 bytes with its terminating zero.
    void ReportError(int32_t code, const char* message, const char* file, int line) override;

    static constexpr size_t kBufferSize = 10240;
};
