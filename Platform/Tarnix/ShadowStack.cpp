/*
 * Records, per thread, the methods being invoked. A Frame pushes on construction and pops on
 * destruction, so frames must nest strictly and end on the thread that made them. GetFrame and
 * Capture read the same ring from the innermost frame outwards, and no lock is needed because the
 * state is thread-local.
 */
#include "Platform/Tarnix/ShadowStack.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/String.h"

#include <string>

namespace Tarnix
{
namespace
{
// A ring of the innermost frames: frame d (counted from the outermost) sits at d % capacity.
// Frames below `firstRecorded` were overwritten by deeper ones and are only counted.
struct ThreadFrames
{
    const Method* frames[ShadowStack::kCapacity];
    int32_t depth = 0;
    int32_t firstRecorded = 0;

    int32_t Recorded() const { return depth - firstRecorded; }
};

thread_local ThreadFrames t_Frames;

void AppendMethod(std::string& text, const Method* method)
{
    text += method->GetClass()->GetFullName();
    text += ':';
    text += method->GetName();
    text += " (";
    for (int32_t i = 0; i < method->GetParameterCount(); ++i)
    {
        const TypeRef* type = method->GetParameterType(i);
        if (i > 0)
            text += ',';
        text += type->klass->GetFullName();
        if (type->byRef)
            text += '&';
    }
    text += ")\n";
}
} // namespace

ShadowStack::Frame::Frame(const Method* method)
{
    ThreadFrames& frames = t_Frames;
    frames.frames[frames.depth % kCapacity] = method;
    ++frames.depth;
    // The 257th push lands in slot 0 over frame 0; Recorded() would be 257, so firstRecorded moves
    // to 1.
    if (frames.Recorded() > kCapacity)
        frames.firstRecorded = frames.depth - kCapacity;
}

ShadowStack::Frame::~Frame()
{
    ThreadFrames& frames = t_Frames;
    --frames.depth;
    // After 300 pushes firstRecorded is 44. Popping to depth 43 lowers it to 43, which keeps
    // Recorded() at 0 instead of negative and lets new pushes be recorded again.
    if (frames.firstRecorded > frames.depth)
        frames.firstRecorded = frames.depth; // what is left below was overwritten
}

int32_t ShadowStack::GetDepth()
{
    return t_Frames.depth;
}

const Method* ShadowStack::GetFrame(int32_t index)
{
    const ThreadFrames& frames = t_Frames;
    // At depth 300, index 0 reads slot 299 % 256 = 43, index 255 reads frame 44, and index 256
    // gives null.
    return index >= 0 && index < frames.Recorded() ? frames.frames[(frames.depth - 1 - index) % kCapacity] : nullptr;
}

String* ShadowStack::Capture()
{
    if (t_Frames.depth == 0)
        return nullptr;
    std::string text;
    for (int32_t i = 0; const Method* method = GetFrame(i); ++i)
        AppendMethod(text, method);
    if (int32_t cut = t_Frames.firstRecorded; cut > 0)
    {
        text += '(';
        text += std::to_string(cut);
        text += " outer frames not recorded)\n";
    }
    return String::New(text.c_str());
}
} // namespace Tarnix
