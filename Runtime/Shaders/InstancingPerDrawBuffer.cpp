/*
 * Recognises the per-draw instancing buffer by name and turns the members of its single structure
 * into a bit mask, matching each against a table of known names and offsets.
 */
#include "Runtime/Shaders/InstancingPerDrawBuffer.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <cstring>

namespace InstancingPerDrawBufferDetail
{
    struct KnownMember
    {
        const char* name;
        int32_t offset;
        uint32_t bit;
    };
    const KnownMember kKnownMembers[] = {
        {"trelm_ObjectToWorldArray", 0, kInstancingObjectToWorld},
        {"trelm_WorldToObjectArray", 64, kInstancingWorldToObject},
        {"trelm_PreviousMatrixArray", 128, kInstancingPreviousMatrix},
        {"trelm_PreviousMatrixIArray", 192, kInstancingPreviousMatrixInverse},
    };

    const char* NameOf(int32_t id)
    {
        FastPropertyName name;
        name.index = id;
        return name.GetName();
    }

    uint32_t MemberBit(const GpuStructMember& member)
    {
        const char* name = NameOf(member.nameID);
        // Name and offset must both match: the slots lie 64 bytes apart, so a known matrix in
        // another slot counts as unknown.
        for (const KnownMember& known : kKnownMembers)
            if (member.index == known.offset && std::strcmp(name, known.name) == 0)
                return known.bit;
        return kInstancingUnknownLayout;
    }
}

uint32_t CheckInstancingPerDrawBuffer(const GpuConstantBuffer& buffer, int32_t& stride)
{
    using namespace InstancingPerDrawBufferDetail;
    stride = 0;
    if (std::strcmp(NameOf(buffer.nameID), "TrelmInstancing_PerDraw0") != 0)
        return 0;
    if (!buffer.values.empty() || buffer.structs.size() != 1)
        return kInstancingUnknownLayout;
    const GpuStructParameter& structure = buffer.structs[0];
    uint32_t bits = 0;
    // The unknown bit joins the known ones instead of replacing them: both object matrices and an
    // unlisted member give 1 | 2 | 0x80000000 = 0x80000003.
    for (const GpuStructMember& member : structure.members)
        bits |= MemberBit(member);
    stride = structure.stride;
    return bits;
}
