// CustomRenderTexture's update zones: the shader arrays rebuilt from the user zones (with
// wrapped copies of zones crossing the texture's edges) or one zone covering the texture, and
// the pass batches drawn over them.
#include "Runtime/Graphics/CustomRenderTexture/CustomRenderTexture.h"

#include <cmath>

void CustomRenderTexture::SetUpdateZones(const dynamic_array<CustomRenderTextureUpdateZone>& zones)
{
    // Only the flag is set here. The shader arrays keep their old contents until
    // UpdateZonesIfDirty runs, so several setter calls in a row cost one rebuild.
    m_UpdateZones = zones;
    m_ZonesDirty = true;
}

void CustomRenderTexture::SetUpdateZoneSpace(int32_t space)
{
    m_UpdateZoneSpace = space;
    m_ZonesDirty = true;
}

void CustomRenderTexture::SetWrapUpdateZones(bool wrap)
{
    m_WrapUpdateZones = wrap;
    m_ZonesDirty = true;
}

void CustomRenderTexture::SetShaderPass(int32_t pass)
{
    // Batches are cut by comparing zone passes with this value, so a new pass can merge or split
    // them although no zone changed.
    m_ShaderPass = pass;
    m_ZonesDirty = true;
}

// Pass -1 stands for m_ShaderPass when zones are grouped. With m_ShaderPass 2, passes -1 and 2
// share a batch, while -1 and 3 do not.
bool CustomRenderTexture::PassesBatchTogether(int32_t a, int32_t b) const
{
    if (a == b)
        return true;
    auto isShaderPass = [this](int32_t pass) { return pass == -1 || pass == m_ShaderPass; };
    return isShaderPass(a) && isShaderPass(b);
}

// The three zone arrays grow together, so one index reads the same zone in each. A batch stores
// just a count, so batches describe consecutive runs and zones must be added in drawing order.
void CustomRenderTexture::AddShaderZone(const Vector4f& center, const Vector4f& sizeAndRotation, uint32_t primitiveID, int32_t pass, bool needSwap)
{
    m_ZoneCenters.push_back(center);
    m_ZoneSizesAndRotations.push_back(sizeAndRotation);
    m_ZonePrimitiveIDs.push_back(primitiveID);
    if (!m_PassBatches.empty())
    {
        // A zone with needSwap opens a new batch, but later zones without it may still join that
        // batch. At kMaxZonesPerBatch a new batch starts even for the same pass.
        CustomRenderTexturePassBatch& last = m_PassBatches.back();
        if (last.zoneCount < kMaxZonesPerBatch && !needSwap && PassesBatchTogether(last.pass, pass))
        {
            ++last.zoneCount;
            return;
        }
    }
    m_PassBatches.push_back({pass, 1, needSwap});
}

void CustomRenderTexture::AddZoneWithWrappedCopies(const CustomRenderTextureUpdateZone& zone, uint32_t primitiveID)
{
    const Vector4f center(zone.center.x, zone.center.y, zone.center.z, 0.0f);
    const Vector4f sizeAndRotation(zone.size.x, zone.size.y, zone.size.z, zone.rotation);
    AddShaderZone(center, sizeAndRotation, primitiveID, zone.passIndex, zone.needSwap);
    if (!m_WrapUpdateZones)
        return;

    const bool pixels = m_UpdateZoneSpace == kCustomRenderTextureZoneSpacePixel;
    const float width = float(GetDataWidth());
    const float height = float(GetDataHeight());
    const float cx = pixels ? center.x / width : center.x;
    const float cy = pixels ? center.y / height : center.y;
    // The size in the same units as the normalised centre.
    const float sx = pixels ? zone.size.x / width : zone.size.x;
    const float sy = pixels ? zone.size.y / height : zone.size.y;
    // Half the diagonal bounds the zone at any rotation: a size of 0.6 by 0.8 gives 0.5, so a
    // centre at 0.7 counts as crossing the right edge.
    const float r = std::sqrt((sx * 0.5f) * (sx * 0.5f) + (sy * 0.5f) * (sy * 0.5f));
    const float spanX = pixels ? width : 1.0f;
    const float spanY = pixels ? height : 1.0f;

    const bool right = cx + r > 1.0f;
    const bool left = cx - r < 0.0f;
    const bool top = cy + r > 1.0f;
    const bool bottom = cy - r < 0.0f;
    auto addShifted = [&](float dx, float dy) {
        // The shift is one whole texture in the zone's own units: in pixel space with width 256, a
        // centre at x 250 is copied to -6.
        const Vector4f shifted(center.x + dx * spanX, center.y + dy * spanY, center.z, 0.0f);
        AddShaderZone(shifted, sizeAndRotation, primitiveID, zone.passIndex, zone.needSwap);
    };
    if (right)
        addShifted(-1.0f, 0.0f);
    if (left)
        addShifted(1.0f, 0.0f);
    if (top)
        addShifted(0.0f, -1.0f);
    if (bottom)
        addShifted(0.0f, 1.0f);
    // A zone over two edges also shows at the opposite corner, which neither single shift reaches.
    if (right && top)
        addShifted(-1.0f, -1.0f);
    if (right && bottom)
        addShifted(-1.0f, 1.0f);
    if (left && top)
        addShifted(1.0f, -1.0f);
    if (left && bottom)
        addShifted(1.0f, 1.0f);
}

void CustomRenderTexture::UpdateZonesIfDirty()
{
    if (!m_ZonesDirty)
        return;
    m_ZoneCenters.clear();
    m_ZoneSizesAndRotations.clear();
    m_ZonePrimitiveIDs.clear();
    m_PassBatches.clear();
    if (!m_UpdateZones.empty())
    {
        for (size_t i = 0; i < m_UpdateZones.size(); ++i)
            AddZoneWithWrappedCopies(m_UpdateZones[i], uint32_t(i));
    }
    else if (m_UpdateZoneSpace == kCustomRenderTextureZoneSpacePixel)
    {
        const float width = float(GetDataWidth());
        const float height = float(GetDataHeight());
        const float depth = float(GetVolumeDepth());
        AddShaderZone(Vector4f(width * 0.5f, height * 0.5f, depth * 0.5f, 0.0f), Vector4f(width, height, depth, 0.0f), 0, -1, false);
    }
    else
        AddShaderZone(Vector4f(0.5f, 0.5f, 0.5f, 0.0f), Vector4f(1.0f, 1.0f, 1.0f, 0.0f), 0, -1, false);
    m_ZonesDirty = false;
}
