/*
 * Carries texture copies and GUI texture draws to the engine, and publishes the instancing limit
 * as a static field. The type initializer fills that field through an internal call, so it has its
 * real value only after the static constructor has run; before that it reads 0.
 */
#include "Scripts/Engine/Core/Graphics.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Scripts/Engine/Core/Internal_DrawTextureArguments.h"
#include "Scripts/Engine/Core/Material.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/RenderTexture.h"

namespace TrelmEngine
{
namespace
{
typedef unsigned char NativeBool;
Tarnix::InternalCallSite<void(Texture*, RenderTexture*, Material*, int32_t, NativeBool)> s_BlitMaterial(
    "TrelmEngine.Graphics::Internal_BlitMaterial5(TrelmEngine.Texture,TrelmEngine.RenderTexture,TrelmEngine.Material,System.Int32,System.Boolean)");
Tarnix::InternalCallSite<void(Internal_DrawTextureArguments*)> s_DrawTexture(
    "TrelmEngine.Graphics::Internal_DrawTexture(TrelmEngine.Internal_DrawTextureArguments&)");
Tarnix::InternalCallSite<int32_t()> s_GetMaxDrawMeshInstanceCount("TrelmEngine.Graphics::Internal_GetMaxDrawMeshInstanceCount()");
} // namespace

// Passes the address of the caller's own record, not a copy, so whatever the engine writes back is
// visible to the caller on return.
void Graphics::Internal_DrawTexture(Internal_DrawTextureArguments& arguments) { s_DrawTexture(&arguments); }

int32_t Graphics::Internal_GetMaxDrawMeshInstanceCount() { return s_GetMaxDrawMeshInstanceCount(); }

void Graphics::StaticConstructor() { maxDrawMeshInstanceCount = Internal_GetMaxDrawMeshInstanceCount(); }

void Graphics::Blit(Texture* source, RenderTexture* destination, Material* material, int32_t pass)
{
    // The last argument is a fixed true for the signature's Boolean; callers cannot change it.
    s_BlitMaterial(source, destination, material, pass, 1);
}

void RegisterGraphics(Tarnix::Image* coreModule)
{
    using RegistrationHelpers::kStaticClass;
    // A function pointer carries no default arguments, so Blit registered this way takes all four
    // parameters; the default pass applies to C++ callers only.
    Tarnix::ClassBuilder<Graphics>(coreModule, "TrelmEngine", "Graphics", kStaticClass)
        .TypeInitializer<&Graphics::StaticConstructor>()
        .StaticField("maxDrawMeshInstanceCount", &Graphics::maxDrawMeshInstanceCount, Tarnix::FieldAttributes::Public)
        .Method("Blit", &Graphics::Blit)
        .Method("Internal_DrawTexture", &Graphics::Internal_DrawTexture, Tarnix::MethodAttributes::Private)
        .Method("Internal_GetMaxDrawMeshInstanceCount", &Graphics::Internal_GetMaxDrawMeshInstanceCount, Tarnix::MethodAttributes::Private);
}
} // namespace TrelmEngine
