#include "Platform/Tarnix/ShadowStack.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/Method.h"
#include "Platform/Tarnix/String.h"

#include <string>

namespace Tarnix
{
namespace
{
struct ThreadFrames
{
    const Method* frames[ShadowStack::kCapacity];
    int32_t depth = 0;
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
    if (frames.depth < kCapacity)
        frames.frames[frames.depth] = method;
    ++frames.depth;
}

ShadowStack::Frame::~Frame()
{
    --t_Frames.depth;
}

int32_t ShadowStack::GetDepth()
{
    return t_Frames.depth;
}

const Method* ShadowStack::GetFrame(int32_t index)
{
    const ThreadFrames& frames = t_Frames;
    int32_t recorded = frames.depth < kCapacity ? frames.depth : kCapacity;
    return index >= 0 && index < recorded ? frames.frames[recorded - 1 - index] : nullptr;
}

String* ShadowStack::Capture()
{
    if (t_Frames.depth == 0)
        return nullptr;
    std::string text;
    for (int32_t i = 0; const Method* method = GetFrame(i); ++i)
        AppendMethod(text, method);
    return String::New(text.c_str());
}
} // namespace Tarnix
