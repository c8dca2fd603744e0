// libFuzzer target: a line renderer's stored form read the plain way and the type-tree-checked
// way, then repaired as the loader does. Whatever the bytes (a points count larger than the
// bytes hold, any byte in the two flags), it stays a line whose settings come out in range and
// whose counts stay within what its points and the 90-vertex limits allow. Built with
// TRELM_FUZZ; run by tools/fuzz.
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/LineRenderer.h"
#include "Runtime/Graphics/Renderer/RendererRegistration.h"
#include "Runtime/Graphics/Renderer/SharedLinePositions.h"
#include "Runtime/Misc/MiscRegistration.h"
#include "Runtime/Shaders/ShaderRegistration.h"
#include "TestSupport/ObjectModel/ObjectReadFuzzSupport.h"

namespace
{
    TypeTree* s_Tree = nullptr;

    void CheckLine(LineRenderer& line)
    {
        line.CheckConsistency();
        line.AwakeFromLoad(kDidLoadFromDisk);
        const LineParameters& parameters = line.GetParameters();
        if (line.GetRendererType() != kRendererLine || parameters.GetRefCount() != 1 || line.GetPositions().GetRefCount() != 1)
            __builtin_trap();
        if (!(parameters.widthMultiplier >= 0.0f) || !(parameters.shadowBias >= 0.0f))
            __builtin_trap();
        if (parameters.numCornerVertices < 0 || parameters.numCornerVertices > 90 || parameters.numCapVertices < 0 || parameters.numCapVertices > 90)
            __builtin_trap();
        const int64_t points = line.GetBuilderPointCount();
        const int64_t vertices = line.GetBuilderVertexCount();
        if (vertices < 0 || vertices > 2 * points + 2 * points * 90 + 4 * 90 + 8)
            __builtin_trap();
        // A loop and a point edit read back.
        line.SetLoop(!line.GetLoop());
        const Vector3f point(1.0f, 2.0f, 3.0f);
        line.SetPositions(&point, 1);
        if (line.GetBuilderVertexCount() != 0)
            __builtin_trap();
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartObjectModel([] {
        RegisterMiscTypes();
        RegisterShaderTypes();
        RegisterRendererTypes();
    });
    s_Tree = BuildRunningTypeTreeOf([] { return CreateObjectFromCode<LineRenderer>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes = CopyFuzzInput(data, size);
    ReadByBothReaders(bytes, *s_Tree, [] { return CreateObjectFromCode<LineRenderer>(); }, [](LineRenderer& line) { CheckLine(line); });
    return 0;
}
