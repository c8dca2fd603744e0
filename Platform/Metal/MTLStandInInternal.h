#pragma once
// What the stand-in's files share: counting, faults and the GPU thread's queue.

#include "Platform/Metal/MTLStandIn.h"

#include <cstdio>
#include <string>
#include <type_traits>

class MTLCommandBuffer;

void MTLStandInCount(std::string_view selector);
// True (and used up) when a fault of that kind is armed.
bool MTLStandInTakeFault(int MTLStandInFaults::*kind);
std::string MTLStandInCompileFault();

// The GPU thread's side of command buffers (MTLStandInGPU in MTLStandIn.cpp).
struct MTLStandInGPU
{
    static void Enqueue(MTLCommandBuffer* buffer);
    // On the GPU thread: the buffer's work and handlers.
    static void Run(MTLCommandBuffer* buffer);
    // Wakes whoever waits on a buffer's status.
    static void Notify();
    // Completed (or error): waits until the handlers ran too.
    static void WaitFor(const MTLCommandBuffer* buffer, MTLCommandBufferStatus status);
};

// Trace text of call arguments.
inline std::string MTLTraceArg(const char* text) { return std::string("\"") + (text != nullptr ? text : "") + "\""; }
inline std::string MTLTraceArg(std::string_view text) { return "\"" + std::string(text) + "\""; }
inline std::string MTLTraceArg(const std::string& text) { return MTLTraceArg(std::string_view(text)); }
inline std::string MTLTraceArg(bool value) { return value ? "YES" : "NO"; }
inline std::string MTLTraceArg(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}
inline std::string MTLTraceArg(float value) { return MTLTraceArg(double(value)); }
template<typename T> std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, std::string> MTLTraceArg(T value)
{
    if constexpr (std::is_enum_v<T>)
        return std::to_string(std::underlying_type_t<T>(value));
    else
        return std::to_string(value);
}
inline std::string MTLTraceArg(MTLOrigin o) { return "{" + std::to_string(o.x) + "," + std::to_string(o.y) + "," + std::to_string(o.z) + "}"; }
inline std::string MTLTraceArg(MTLSize s) { return "{" + std::to_string(s.width) + "," + std::to_string(s.height) + "," + std::to_string(s.depth) + "}"; }
inline std::string MTLTraceArg(MTLRange r) { return "{" + std::to_string(r.location) + "," + std::to_string(r.length) + "}"; }
// Objects: their label, "<Kind>" when unlabelled, "nil" for none.
template<typename T> std::string MTLTraceArg(T* object)
{
    if (object == nullptr)
        return "nil";
    if constexpr (requires { object->label(); })
        if (!object->label().empty())
            return object->label();
    return "<object>";
}

// "selector arg arg ..."
template<typename... Args> std::string MTLTraceLine(const char* selector, const Args&... args)
{
    std::string line(selector);
    ((line += ' ', line += MTLTraceArg(args)), ...);
    return line;
}
