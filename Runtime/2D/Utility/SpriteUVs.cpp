#include "Runtime/2D/Utility/SpriteUtility.h"

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

#include <cstring>

namespace SpriteUtility
{
    void GenerateUVs(uint8_t* uvs, uint32_t uvStride, const uint8_t* uvsEnd, const uint8_t* positions, uint32_t positionStride, const UVInput& input)
    {
        if (input.flipMode > 3)
            return;
        const float width = float(input.textureWidth), height = float(input.textureHeight);
        const Vector4f& t = *input.uvTransform;
        const float mirrorX = input.offset.x + input.textureRect->width + t.y - input.spriteRect->width * input.pivot.x;
        const float mirrorY = input.offset.y + input.textureRect->height + t.w - input.spriteRect->height * input.pivot.y;
        for (; uvs < uvsEnd; uvs += uvStride, positions += positionStride)
        {
            float position[2];
            memcpy(position, positions, sizeof(position));
            float uv[2] = { (position[0] * t.x + t.y) / width, (position[1] * t.z + t.w) / height };
            if ((input.flipMode & 1) != 0)
                uv[0] = (2.f * mirrorX - input.textureRect->width) / width - uv[0];
            if ((input.flipMode & 2) != 0)
                uv[1] = (2.f * mirrorY - input.textureRect->height) / height - uv[1];
            uv[0] *= input.uvScale;
            uv[1] *= input.uvScale;
            memcpy(uvs, uv, sizeof(uv));
        }
    }
}
