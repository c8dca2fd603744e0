/*
 * Covers everything the emitter shape does apart from placing particles: its defaults, its
 * storage, its generator and phases, its bounds and the texels of its texture. Transfer moves the
 * settings in stored order and brings them into range; a checked read then also rewrites old
 * layouts in terms of the current fields. AwakeFromLoad adopts the owning system, resolves the
 * source and seeds the generator, after which UpdatePhases moves the phases on step by step and
 * ResetRandomAndPhases rewinds them. GetShapeBounds works from the settings and m_SourceBounds
 * without changing the module, while AcquireTextureData refreshes the texel copy when m_Texture
 * resolves to another texture.
 */
#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemReadOnlyState.h"
#include "Modules/ParticleSystem/System/ParticleSystemState.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer/MeshRenderer.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/Texture2DPixelAccess.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/EulerAngles.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ResolveObjectReference.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamRead.h"
#include "Runtime/Serialize/TransferFunctions/BinaryStreamWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrRemapper.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeBuilder.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#define TRELM_LOG_SOURCE "Modules/ParticleSystem/Modules/ShapeModule"

namespace
{
    constexpr float kDegToRad = 0.017453292f;
    // The largest finite float. As an upper bound it leaves finite values alone and turns positive
    // infinity into a finite number.
    constexpr float kLargest = 3.4028235e38f;

    // NaN is inside no range: it becomes low.
    float ClampValue(float value, float low, float high)
    {
        // The test is negated on purpose: a comparison with NaN is false, so value < low would let
        // NaN through.
        if (!(value >= low))
            return low;
        return value > high ? high : value;
    }

    Vector3f ClampVector(const Vector3f& v, float low, float high)
    {
        return Vector3f(ClampValue(v.x, low, high), ClampValue(v.y, low, high), ClampValue(v.z, low, high));
    }

    // A reference to a class this engine does not have, stored as "PPtr<typeName>".
    template<class TransferFunction>
    void TransferNamedReference(TransferFunction& transfer, int32_t& instanceID, const char* name, const char* typeName)
    {
        // Each kind of transfer takes the reference by a different call, chosen at compile time.
        // The type name reaches only the checked read and the type tree; the remapper works on the
        // instance ID directly.
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
            transfer.TransferPPtrField(name, typeName, instanceID);
        else if constexpr (std::is_same_v<TransferFunction, TypeTreeBuilder>)
            DescribeReferenceNode(transfer, name, typeName, 0);
        else if constexpr (std::is_same_v<TransferFunction, PPtrRemapper>)
            transfer.TransferPPtr(instanceID, 0);
        else
        {
            // The plain binary streams go through a temporary PPtr<Object>. A read fills the
            // temporary and not the field, so the ID has to be copied back afterwards.
            PPtr<Object> reference(instanceID);
            transfer.Transfer(reference, name);
            instanceID = reference.GetInstanceID();
        }
    }

    bool IsBoxShape(int32_t type)
    {
        return type == kShapeBox || type == kShapeBoxShell || type == kShapeBoxEdge;
    }

    // The legacy layouts of the checked read, applied after the current fields.
    void ConvertOldShape(SafeBinaryRead& transfer, ShapeModule& shape)
    {
        // The version tests are cumulative: data of version 2 passes through all three blocks,
        // data of version 5 only through the arc reset. The order matters too, since the shape
        // type may change in this first block.
        if (transfer.IsVersionSmallerOrEqual(4))
        {
            // Meshes and boxes of this age kept their size in fields of their own. It replaces
            // whatever m_Scale holds, so a stored m_MeshScale of 2 gives (2, 2, 2).
            if (shape.type == kShapeMesh || shape.type == kShapeMeshRenderer || shape.type == kShapeSkinnedMeshRenderer)
            {
                float scale = 1.0f;
                transfer.Transfer(scale, "m_MeshScale");
                shape.m_Scale = Vector3f(scale, scale, scale);
            }
            else if (IsBoxShape(shape.type))
            {
                Vector3f box(1.0f, 1.0f, 1.0f);
                transfer.Transfer(box.x, "boxX");
                transfer.Transfer(box.y, "boxY");
                transfer.Transfer(box.z, "boxZ");
                shape.m_Scale = box;
            }
            // The shells became their solid shape with no thickness.
            int32_t solid = -1;
            // Zero is a real result here (kShapeSphere), so "not a shell" has to be -1 and the
            // test below has to be >= 0. kShapeBoxShell and kShapeBoxEdge are not converted and
            // keep their own types.
            switch (shape.type)
            {
                case kShapeSphereShell: solid = kShapeSphere; break;
                case kShapeHemisphereShell: solid = kShapeHemisphere; break;
                case kShapeConeShell: solid = kShapeCone; break;
                case kShapeConeVolumeShell: solid = kShapeConeVolume; break;
                case kShapeCircleEdge: solid = kShapeCircle; break;
                default: break;
            }
            if (solid >= 0)
            {
                shape.type = solid;
                shape.radiusThickness = 0.0f;
            }
        }
        // This follows the shell conversion so that an old kShapeSphereShell, by now a
        // kShapeSphere, gets the full turn as well. Reset also returns the arc's mode, spread and
        // speed to their defaults.
        if (transfer.IsVersionSmallerOrEqual(5) && (shape.type == kShapeSphere || shape.type == kShapeHemisphere))
            shape.arc.Reset(360.0f);
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            bool randomDirection = false;
            transfer.Transfer(randomDirection, "randomDirection");
            shape.randomDirectionAmount = randomDirection ? 1.0f : 0.0f;
        }
    }
}

Quaternionf ShapeRotation(const Vector3f& degrees)
{
    // EulerToQuaternion is handed radians, while the stored angles are degrees. The result is
    // normalised because the bounds code builds its rotation matrices from it.
    const Quaternionf q = EulerToQuaternion(degrees * kDegToRad, kOrderZXY);
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Again negated for NaN: a rotation with NaN in it ends as the identity, as does one whose
    // length is about 1e-15 or less, which would make the division below useless.
    if (!(lengthSquared > 1e-30f))
        return Quaternionf::identity;
    const float inverse = 1.0f / std::sqrt(lengthSquared);
    return Quaternionf(q.x * inverse, q.y * inverse, q.z * inverse, q.w * inverse);
}

bool IsMeshLikeShape(int32_t type)
{
    // The five values are 6, 13, 14, 19 and 20 with analytic shapes between them, so a range test
    // cannot replace the list.
    return type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer || type == kShapeSprite ||
           type == kShapeSpriteRenderer;
}

// ---- the parameter --------------------------------------------------------------------------

MultiModeParameter::MultiModeParameter(MemLabelId label, bool hasValue)
    : speed(MakeModuleCurve(label)), m_HasValue(hasValue)
{
}

void MultiModeParameter::Reset(float defaultValue)
{
    value = defaultValue;
    mode = kMultiModeRandom;
    spread = 0.0f;
    speed.Reset(kModeScalar, 1.0f);
}

void MultiModeParameter::Clamp(float low, float high)
{
    // A parameter built without a value ignores low and high entirely; its mode and spread are
    // clamped all the same.
    if (m_HasValue)
        value = ClampValue(value, low, high);
    mode = std::clamp(mode, int32_t(kMultiModeRandom), int32_t(kMultiModeBurstSpread));
    spread = ClampValue(spread, 0.0f, 1.0f);
}

template<class TransferFunction>
void MultiModeParameter::Transfer(TransferFunction& transfer)
{
    // The stored layout depends on m_HasValue: radius and arc have a "value" field, m_MeshSpawn
    // has none. Changing the flag passed in the ShapeModule constructor therefore changes the data
    // format.
    if (m_HasValue)
        transfer.Transfer(value, "value");
    transfer.Transfer(mode, "mode");
    transfer.Transfer(spread, "spread");
    TransferMinMaxCurveField(speed, "speed", transfer);
}

// ---- the module -----------------------------------------------------------------------------

ShapeModule::ShapeModule(MemLabelId label)
    : radius(label, true), arc(label, true), m_MeshSpawn(label, false), m_SkinnedMeshRenderer(0), m_TexturePixels(label), m_SkinningSnapshot(label), m_Primitives(label), m_PrimitiveLookup(label), m_SubMeshColors(label)
{
    enabled = false;
    // Every lane alike until the first seeding: the state of seed 0.
    for (int k = 0; k < 4; ++k)
    {
        m_Random.x[k] = 0u;
        m_Random.y[k] = 1u;
        m_Random.z[k] = 1812433254u;
        m_Random.w[k] = 1900727103u;
    }
    Reset();
}

void ShapeModule::Reset()
{
    enabled = true;
    type = kShapeCone;
    radius.Reset(1.0f);
    angle = 25.0f;
    length = 5.0f;
    radiusThickness = 1.0f;
    donutRadius = 0.2f;
    boxThickness = Vector3f(0.0f, 0.0f, 0.0f);
    arc.Reset(360.0f);
    m_Position = Vector3f(0.0f, 0.0f, 0.0f);
    m_Rotation = Vector3f(0.0f, 0.0f, 0.0f);
    m_Scale = Vector3f(1.0f, 1.0f, 1.0f);
    placementMode = kMeshPlacementVertex;
    m_MeshMaterialIndex = 0;
    m_MeshNormalOffset = 0.0f;
    m_UseMeshMaterialIndex = false;
    m_UseMeshColors = true;
    m_MeshSpawn.Reset(0.0f);
    m_TextureClipChannel = kTextureClipAlpha;
    m_TextureClipThreshold = 0.0f;
    m_TextureColorAffectsParticles = true;
    m_TextureAlphaAffectsParticles = true;
    m_TextureBilinearFiltering = false;
    m_TextureUVChannel = 0;
    randomDirectionAmount = 0.0f;
    sphericalDirectionAmount = 0.0f;
    randomPositionAmount = 0.0f;
    alignToDirection = false;

    // With the cached pointer forgotten, the next AcquireTextureData reads the texels again if
    // m_Texture resolves to a texture.
    m_CachedTexture = nullptr;
    // An empty box at the origin. GetShapeBounds uses it for the mesh-like types, which then count
    // as a single point before m_Position is applied.
    m_SourceBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    m_RadiusPhase = m_RadiusPhasePrev = 0.0f;
    m_ArcPhase = m_ArcPhasePrev = 0.0f;
    m_MeshSpawnPhase = m_MeshSpawnPhasePrev = 0.0f;
    m_MeshEmitCounter = 0;
}

// Position, rotation, scale and the mesh normal offset have no range and stay as stored, so code
// that uses them must cope with negative, zero or non-finite values.
void ShapeModule::ClampFields()
{
    // Legacy types lie inside the range and pass unchanged; a value outside it goes to the nearest
    // end, so 25 becomes 20 (kShapeSpriteRenderer).
    type = std::clamp(type, int32_t(kShapeSphere), int32_t(kShapeSpriteRenderer));
    radius.Clamp(0.0001f, kLargest);
    angle = ClampValue(angle, 0.0f, 90.0f);
    length = ClampValue(length, 0.0f, kLargest);
    radiusThickness = ClampValue(radiusThickness, 0.0f, 1.0f);
    donutRadius = ClampValue(donutRadius, 0.0001f, kLargest);
    boxThickness = ClampVector(boxThickness, 0.0f, 1.0f);
    arc.Clamp(0.0f, 360.0f);
    placementMode = std::clamp(placementMode, int32_t(kMeshPlacementVertex), int32_t(kMeshPlacementTriangle));
    // Only the lower bound is known here. The upper one depends on the source mesh and is left to
    // ClampMeshMaterialIndex.
    m_MeshMaterialIndex = std::max(m_MeshMaterialIndex, 0);
    // m_MeshSpawn has no value, so the two zeros are unused and only its mode and spread are
    // affected.
    m_MeshSpawn.Clamp(0.0f, 0.0f);
    m_TextureClipChannel = std::clamp(m_TextureClipChannel, int32_t(kTextureClipRed), int32_t(kTextureClipAlpha));
    m_TextureClipThreshold = ClampValue(m_TextureClipThreshold, 0.0f, 1.0f);
    m_TextureUVChannel = std::clamp(m_TextureUVChannel, 0, 7);
    randomDirectionAmount = ClampValue(randomDirectionAmount, 0.0f, 1.0f);
    sphericalDirectionAmount = ClampValue(sphericalDirectionAmount, 0.0f, 1.0f);
    randomPositionAmount = ClampValue(randomPositionAmount, 0.0f, kLargest);
}

template<class TransferFunction>
void ShapeModule::Transfer(TransferFunction& transfer)
{
    // The version comes before any field, and the order of the calls below is the order of the
    // stored data. Moving, adding or removing a field changes the layout and calls for a new
    // version.
    transfer.SetVersion(6);
    ParticleSystemModule::Transfer(transfer);
    transfer.Transfer(type, "type");
    transfer.Transfer(angle, "angle");
    transfer.Transfer(length, "length");
    transfer.Transfer(boxThickness, "boxThickness");
    transfer.Transfer(radiusThickness, "radiusThickness");
    transfer.Transfer(donutRadius, "donutRadius");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_Rotation, "m_Rotation");
    transfer.Transfer(m_Scale, "m_Scale");
    transfer.Transfer(placementMode, "placementMode");
    transfer.Transfer(m_MeshMaterialIndex, "m_MeshMaterialIndex");
    transfer.Transfer(m_MeshNormalOffset, "m_MeshNormalOffset");
    transfer.Transfer(m_MeshSpawn, "m_MeshSpawn");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_MeshRenderer, "m_MeshRenderer");
    TransferNamedReference(transfer, m_SkinnedMeshRenderer, "m_SkinnedMeshRenderer", "PPtr<SkinnedMeshRenderer>");
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_SpriteRenderer, "m_SpriteRenderer");
    transfer.Transfer(m_UseMeshMaterialIndex, "m_UseMeshMaterialIndex");
    transfer.Transfer(m_UseMeshColors, "m_UseMeshColors");
    transfer.Transfer(alignToDirection, "alignToDirection");
    // The bools just transferred can leave the stream off its alignment, so it is padded before
    // the next field. Readers and writers share this code and so pad at the same places.
    transfer.Align();
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_TextureClipChannel, "m_TextureClipChannel");
    transfer.Transfer(m_TextureClipThreshold, "m_TextureClipThreshold");
    transfer.Transfer(m_TextureUVChannel, "m_TextureUVChannel");
    transfer.Transfer(m_TextureColorAffectsParticles, "m_TextureColorAffectsParticles");
    transfer.Transfer(m_TextureAlphaAffectsParticles, "m_TextureAlphaAffectsParticles");
    transfer.Transfer(m_TextureBilinearFiltering, "m_TextureBilinearFiltering");
    transfer.Align();
    transfer.Transfer(randomDirectionAmount, "randomDirectionAmount");
    transfer.Transfer(sphericalDirectionAmount, "sphericalDirectionAmount");
    transfer.Transfer(randomPositionAmount, "randomPositionAmount");
    bool plainFloats = false;
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Before version 4 radius and arc were plain floats.
        if (transfer.IsVersionSmallerOrEqual(3))
        {
            float r = 1.0f;
            float a = 360.0f;
            transfer.Transfer(r, "radius");
            transfer.Transfer(a, "arc");
            // An old radius of 2 becomes a parameter with value 2, random mode, spread 0 and a
            // constant speed of 1. The flag then keeps the same names from being transferred again
            // as structures.
            radius.Reset(r);
            arc.Reset(a);
            plainFloats = true;
        }
    }
    if (!plainFloats)
    {
        transfer.Transfer(radius, "radius");
        transfer.Transfer(arc, "arc");
    }
    if constexpr (kTransferClampsFields<TransferFunction>)
        ClampFields();
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // The conversion looks at the type, so it can only run once the current fields are in. It
        // also assigns fields itself, hence the second clamp.
        ConvertOldShape(transfer, *this);
        ClampFields();
    }
}

// ---- life cycle -----------------------------------------------------------------------------

void ShapeModule::AwakeFromLoad(Object& system, const ParticleSystemReadOnlyState& settings)
{
    // The old link is detached before emplace destroys it and makes a new one. ResolveSource comes
    // after both assignments because the system and its link have to exist before it can listen to
    // a mesh.
    UnlinkMeshUser();
    m_System = &system;
    m_MeshUserNode.emplace(&system);
    ResolveSource();
    m_Random.SetSeed(settings.randomSeed);
    m_RadiusPhase = m_ArcPhase = m_MeshSpawnPhase = 0.0f;
    m_MeshEmitCounter = 0;
}

// Brings back the generator state and phases that AwakeFromLoad set, so a restart with the same
// seed starts from the same state. The previous-phase fields are left alone, since UpdatePhases
// overwrites them before it advances.
void ShapeModule::ResetRandomAndPhases(const ParticleSystemReadOnlyState& settings)
{
    m_Random.SetSeed(settings.randomSeed);
    m_RadiusPhase = m_ArcPhase = m_MeshSpawnPhase = 0.0f;
    m_MeshEmitCounter = 0;
}

void ShapeModule::UnlinkMeshUser()
{
    // The link is made in AwakeFromLoad, so before that there is nothing to detach and the call
    // does nothing.
    if (m_MeshUserNode.has_value())
        m_MeshUserNode->Detach();
}

void ShapeModule::UpdatePhases(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, float dt)
{
    // Time as a fraction of the system's length: 2.5 seconds into a length of 5 gives 0.5. The
    // length must not be zero.
    const float t = state.playbackTime / settings.lengthInSec;
    // Job threads: caches of our own for plain curves.
    AnimationCurve::Cache maxCache, minCache;
    // The previous value is saved first, so the pair spans exactly this step: a phase of 1.0 with
    // dt 0.02 and speed 2 leaves previous at 1.0 and phase at 1.04. Phases are not wrapped here
    // and may grow past 1 or, with a negative speed, fall below 0.
    auto advance = [&](float& phase, float& previous, const MinMaxCurve& speed) {
        previous = phase;
        phase += dt * speed.Evaluate(t, 1.0f, &maxCache, &minCache);
    };
    advance(m_RadiusPhase, m_RadiusPhasePrev, radius.speed);
    advance(m_ArcPhase, m_ArcPhasePrev, arc.speed);
    advance(m_MeshSpawnPhase, m_MeshSpawnPhasePrev, m_MeshSpawn.speed);
}

// ---- bounds ---------------------------------------------------------------------------------

void ShapeModule::GetShapeBounds(Vector3f& boundsMin, Vector3f& boundsMax, const Vector3f& emitterScale, float& dMin, float& dMax) const
{
    const float r = radius.value;
    const float d = donutRadius;
    const float a = angle * kDegToRad;
    Vector3f lo, hi;
    // First the box of start positions in shape space. Arc and thickness are not consulted, so a
    // partial arc gets the box of the full turn. Box and rectangle are one unit wide here and get
    // their real size from m_Scale.
    switch (type)
    {
        case kShapeSphere: lo = Vector3f(-r, -r, -r); hi = Vector3f(r, r, r); break;
        case kShapeHemisphere: lo = Vector3f(-r, -r, 0.0f); hi = Vector3f(r, r, r); break;
        case kShapeCone: lo = Vector3f(-r, -r, 0.0f); hi = Vector3f(r, r, 0.0f); break;
        case kShapeConeVolume:
        {
            // length runs along the slanted side, so the far end is wider by its sine and lies at
            // its cosine. With radius 1, length 5 and angle 30, q is 3.5 and the top is at about
            // 4.33.
            const float q = r + length * std::sin(a);
            lo = Vector3f(-q, -q, 0.0f);
            hi = Vector3f(q, q, length * std::cos(a));
            break;
        }
        case kShapeBox:
        case kShapeBoxShell:
        case kShapeBoxEdge: lo = Vector3f(-0.5f, -0.5f, -0.5f); hi = Vector3f(0.5f, 0.5f, 0.5f); break;
        case kShapeCircle: lo = Vector3f(-r, -r, -0.1f); hi = Vector3f(r, r, 0.1f); break;
        case kShapeSingleSidedEdge: lo = Vector3f(-r, -0.1f, -0.1f); hi = Vector3f(r, 0.1f, 0.1f); break;
        case kShapeDonut: lo = Vector3f(-(r + d), -(r + d), -d); hi = Vector3f(r + d, r + d, d); break;
        case kShapeRectangle: lo = Vector3f(-0.5f, -0.5f, 0.0f); hi = Vector3f(0.5f, 0.5f, 0.0f); break;
        // The mesh-like types use the bounds of their source. Legacy shell types other than the
        // box ones also end up here.
        default:
            lo = m_SourceBounds.GetMin();
            hi = m_SourceBounds.GetMax();
            break;
    }
    const Quaternionf q = ShapeRotation(m_Rotation);
    Matrix4x4f shapeMatrix;
    shapeMatrix.SetTRS(m_Position, q, m_Scale);
    AABB box;
    // The box goes in as centre and half size, and comes back as an axis-aligned box around the
    // transformed one, so a rotated shape usually gets a larger box than its own.
    TransformBoxAbs(AABB((lo + hi) * 0.5f, (hi - lo) * 0.5f), shapeMatrix, box);
    lo = Scale(box.GetMin(), emitterScale);
    hi = Scale(box.GetMax(), emitterScale);

    Vector3f dlo, dhi;
    const float s = std::sin(a);
    if (randomDirectionAmount > 0.0f && type != kShapeCone)
    {
        dlo = Vector3f(-1.0f, -1.0f, -1.0f);
        dhi = Vector3f(1.0f, 1.0f, 1.0f);
    }
    else
    {
        // Next the range of start directions per axis, also in shape space. For a cone of angle 30
        // it is -0.5 to 0.5 in x and y and 0 to 1 in z.
        switch (type)
        {
            case kShapeHemisphere: dlo = Vector3f(-1.0f, -1.0f, 0.0f); dhi = Vector3f(1.0f, 1.0f, 1.0f); break;
            case kShapeCone:
            case kShapeConeVolume: dlo = Vector3f(-s, -s, 0.0f); dhi = Vector3f(s, s, 1.0f); break;
            case kShapeBox:
            case kShapeBoxShell:
            case kShapeBoxEdge:
            case kShapeRectangle:
            case kShapeSprite:
            case kShapeSpriteRenderer: dlo = Vector3f(0.0f, 0.0f, 0.0f); dhi = Vector3f(0.0f, 0.0f, 1.0f); break;
            case kShapeSingleSidedEdge: dlo = Vector3f(0.0f, 0.0f, 0.0f); dhi = Vector3f(0.0f, 1.0f, 0.0f); break;
            default: dlo = Vector3f(-1.0f, -1.0f, -1.0f); dhi = Vector3f(1.0f, 1.0f, 1.0f); break;
        }
    }
    // A random direction may point either way, so the sign of the distance carries no information.
    // The parameters are references, so the caller's pair changes as well.
    if (randomDirectionAmount > 0.0f)
    {
        dMin = std::fabs(dMin);
        dMax = std::fabs(dMax);
    }
    Matrix4x4f rotation;
    // Directions turn with the shape but are neither moved nor scaled by it, hence a matrix of the
    // rotation alone.
    rotation.SetTRS(Vector3f(0.0f, 0.0f, 0.0f), q, Vector3f(1.0f, 1.0f, 1.0f));
    AABB directions;
    TransformBoxAbs(AABB((dlo + dhi) * 0.5f, (dhi - dlo) * 0.5f), rotation, directions);
    dlo = directions.GetMin();
    dhi = directions.GetMax();

    for (int axis = 0; axis < 3; ++axis)
    {
        const float l = lo.GetPtr()[axis], h = hi.GetPtr()[axis];
        const float dl = dlo.GetPtr()[axis], dh = dhi.GetPtr()[axis];
        // With l = -1, h = 1, directions from -1 to 1, dMin 0 and dMax 5, the axis runs from -6 to
        // 6. Including l and h themselves keeps the start positions inside when the travel leads
        // away from that side.
        boundsMin.GetPtr()[axis] = std::min({l, l + dMax * dl, dMin * dl, dMin * dh});
        boundsMax.GetPtr()[axis] = std::max({h, h + dMax * dh, dMin * dl, dMin * dh});
    }
}

// ---- the texture ----------------------------------------------------------------------------

void ShapeModule::AcquireTextureData()
{
    Texture2D* texture = m_Texture;
    // The pointer is the whole cache key: as long as m_Texture resolves to the same texture, its
    // texels are not read again.
    if (texture == m_CachedTexture)
        return;
    // Stored before the read is tried, so a texture that cannot be read is reported once and not
    // again on every call.
    m_CachedTexture = texture;
    m_TexturePixels.clear();
    m_TextureWidth = m_TextureHeight = 0;
    if (texture == nullptr)
        return;
    // The message does not end the method; whether there are texels is decided by GetPixels32
    // below.
    if (!texture->IsReadable())
        TRELM_ERROR_OBJECT(texture->GetInstanceID(), "Ensure Read/Write is enabled on the Particle System's Texture.");
    const int width = std::max(texture->GetDataWidth(), 0);
    const int height = std::max(texture->GetDataHeight(), 0);
    // The factors are widened before they are multiplied, so the element count is not computed in
    // int. The elements are uninitialised until GetPixels32 fills them, which is why a failed read
    // must clear the array.
    m_TexturePixels.resize_uninitialized(size_t(width) * size_t(height));
    if (m_TexturePixels.empty() || !GetPixels32(*texture, 0, m_TexturePixels.data(), width * height))
    {
        m_TexturePixels.clear();
        return;
    }
    // Set only after a successful read, so a non-zero size means the array holds width times
    // height texels; in the other cases both sizes are 0 and the array is empty.
    m_TextureWidth = width;
    m_TextureHeight = height;
}

// The body of Transfer is visible only in this source file, and the header declares these
// instantiations extern. A new kind of transfer needs a line in both places or it will not link.
template void ShapeModule::Transfer(SafeBinaryRead&);
template void ShapeModule::Transfer(BinaryStreamRead&);
template void ShapeModule::Transfer(BinaryStreamWrite&);
template void ShapeModule::Transfer(TypeTreeBuilder&);
template void ShapeModule::Transfer(PPtrRemapper&);
