#pragma once
// TrelmEngine.Rendering.ScriptableRenderContext: the engine's render loop of one pipeline call,
// as a script value (its address). Equal when the addresses are. Main thread.
#include "Platform/Tarnix/Object.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine::Rendering
{
struct ScriptableRenderContext
{
    TARNIX_VALUE_TYPE(ScriptableRenderContext)
    void* m_Ptr;

    void Ctor(void* ptr) { m_Ptr = ptr; }
    bool Equals(const ScriptableRenderContext& other) const { return m_Ptr == other.m_Ptr; }
    // Only a box of a render context.
    bool Equals(Tarnix::Object* other) const;
    // The class library's pointer hash: the address's two halves folded.
    int32_t GetHashCode() const;
};
static_assert(sizeof(ScriptableRenderContext) == sizeof(void*), "the engine passes one address");

void RegisterScriptableRenderContext(Tarnix::Image* coreModule);
} // namespace TrelmEngine::Rendering
