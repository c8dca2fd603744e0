#pragma once
// TrelmEngine.StackTraceUtility: the script stack-trace texts of the engine's console log. The
// bridge calls SetProjectFolder once at start-up, ExtractStackTrace for a log message's trace,
// ExtractStringFromExceptionInternal for a logged exception, and PostprocessStacktrace on every
// trace before it is stored. Frames come from the runtime's shadow stack, which records methods
// but no file locations; a frame's location is written when one is known.
#include "Platform/Tarnix/Object.h"

#include <string>
#include <vector>

namespace Tarnix
{
class Image;
class Method;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
// One frame of a stack trace: its method and declaring class (either may be missing), and its
// file location when known.
struct StackTraceFrame
{
    const Tarnix::Method* method = nullptr;
    const Tarnix::Class* declaringType = nullptr;
    bool hasFile = false;
    std::u16string fileName;
    int32_t line = 0;
};

class StackTraceUtility : public Tarnix::Object
{
    TARNIX_CLASS(StackTraceUtility, Tarnix::Object)

public:
    static void SetProjectFolder(Tarnix::String* folder);
    static Tarnix::String* ExtractStackTrace();
    static bool IsCollapsibleLine(Tarnix::Object* line);
    static void ExtractStringFromExceptionInternal(Tarnix::Object* exception, Tarnix::String*& message, Tarnix::String*& stackTrace);
    static Tarnix::String* PostprocessStacktrace(Tarnix::String* text, bool strip);

    // One line per frame with a method and a declaring type.
    static std::u16string FormatStackTraceFrames(const std::vector<StackTraceFrame>& frames);
    // The calling thread's frames, innermost first, without the innermost `skip`.
    static std::vector<StackTraceFrame> CaptureFrames(int32_t skip);

    // Null until SetProjectFolder; a static field of the script class (static storage).
    static Tarnix::String* GetProjectFolder() { return s_ProjectFolder; }
    static inline Tarnix::String* s_ProjectFolder = nullptr;

    static void Cctor();
};

void RegisterStackTraceUtility(Tarnix::Image* coreModule);
} // namespace TrelmEngine
