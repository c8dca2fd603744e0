#include "Runtime/Rendering/Environment/ColorUVVertexFormat.h"

#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

namespace ColorUVVertexFormatDetail
{
    StaticVertexFormat s_Format;

    // Registered on first use; resolved here too when graphics started without the player's
    // resolution (tools, tests) or after a shut-down cleared it.
    MeshVertexFormat* GetFormat()
    {
        static const bool s_Registered = RegisterStaticVertexFormat(s_Format, kColorUVChannelMask);
        if (!s_Registered)
            return nullptr;
        if (s_Format.format == nullptr)
            ResolveStaticVertexFormat(s_Format);
        return s_Format.format;
    }
}

VertexDeclaration* GetColorUVVertexDeclaration(GfxDevice& device)
{
    MeshVertexFormat* format = ColorUVVertexFormatDetail::GetFormat();
    return format != nullptr ? format->GetVertexDeclaration(device, kColorUVChannelMask) : nullptr;
}
