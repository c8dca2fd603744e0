#pragma once
// Script classes of the core module that the core invokers' tests call, registered in the test
// core image: each records its call and raises when the test asks it to.

#include <cstdint>

namespace Tarnix
{
class Image;
class Object;
}

namespace CoreInvokerTest
{
struct Record
{
    bool raise = false;             // the next calls raise InvalidOperationException
    bool answer = false;            // what the boolean methods answer
    int32_t written = 1;            // the byte the by-reference methods leave in their bool
    bool writeBeforeRaising = false;
    int calls = 0;
    int32_t lastInt = 0;
    bool lastBool = false;
    Tarnix::Object* lastObject = nullptr; // read right after the call
    void* lastAddress = nullptr;
    void* lastSecondAddress = nullptr;
};
Record& GetRecord();
void ResetRecord();

// Into "TrelmEngine.CoreModule.dll", before the runtime's metadata is verified.
void RegisterCoreInvokerTestScripts(Tarnix::Image* core);
}
