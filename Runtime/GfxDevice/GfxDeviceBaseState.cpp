// The base device's transforms, built-in state copies, statistics and shared-object release.
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxSkinBoneData.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Threads/TickClock.h"

#include <atomic>

// Names the log source for the stereo errors raised further down.
#define TRELM_LOG_SOURCE "Runtime/GfxDevice/GfxDevice"

namespace
{
    // a x b, column-major.
    Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
    {
        // Multiplies into a copy, so matrices held in m_Builtin can be passed as operands without
        // being changed.
        Matrix4x4f result = a;
        result *= b;
        return result;
    }

    // Per-eye matrix kinds the stereo record keeps.
    bool StereoSlotForKind(int kind, StereoMatrixSlot& slot)
    {
        // The numbering has gaps: kind 2, for instance, has no slot. On false the slot is left
        // unwritten, so a caller has to test the result before using it.
        switch (kind)
        {
            case 0: slot = kStereoProjection; return true;
            case 1: slot = kStereoView; return true;
            case 3: slot = kStereoCombined; return true;
            case 4: slot = kStereoKind4; return true;
            case 5: slot = kStereoKind5; return true;
            case 16: slot = kStereoKind16; return true;
            case 17: slot = kStereoKind17; return true;
            default: return false;
        }
    }

    // Drops one reference and deletes the object with the last one. A caller must not touch the
    // object afterwards, since it cannot know whether other holders remain.
    void ReleaseShared(GfxSharedObject* object)
    {
        if (object == nullptr)
            return;
        // fetch_sub returns the count before the decrement. With two holders the first call sees 2
        // and leaves, and the second sees 1 and goes on to delete.
        if (std::atomic_ref<int32_t>(object->refCount).fetch_sub(1, std::memory_order_release) != 1)
            return;
        // Pairs with the release decrements of the other holders, so what they wrote to the object
        // is visible here before its destructor runs.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        // The label is stored in the object itself, so it has to be read before the delete.
        const MemLabelId label = object->label;
        TRELM_DELETE(object, label);
    }
}

// Starts the indexed vectors and matrices at zero, apart from the eight light positions, which
// become (1, 0, 0, 0). Only the three separately named matrices start as identity, so view and
// projection stay zero until they are set.
GfxBuiltinState::GfxBuiltinState()
{
    for (Vector4f& vector : vectors)
        vector = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 8; ++i)
        vectors[kBuiltinVectorLightPosition0 + i].x = 1.0f;
    for (Matrix4x4f& matrix : matrices)
        for (float& element : matrix.m_Data)
            element = 0.0f;
    worldMatrix.SetIdentity();
    userProjection.SetIdentity();
    worldViewMatrix.SetIdentity();
}

// ---------------------------------------------------------------- transforms
void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int type)
{
    SetWorldMatrix(matrix);
    // Only the bit worth 4 is looked at: types 4 and 5 turn inverted culling on, 0 to 3 turn it
    // off. The call is made in both cases, so the setting of an earlier object does not linger.
    SetInvertCulling((type & 4) != 0);
}

// Only marks the world-view product as stale. GetWorldViewMatrix does the multiplication when
// somebody asks, so several world changes in a row cost at most one product.
void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_Builtin.worldMatrix = matrix;
    m_Builtin.worldViewDirty = true;
}

// Setting the view also resets the world matrix to identity, so the view has to be set before the
// world: a world matrix set earlier is lost.
void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_Builtin.worldViewDirty = true;
    m_Builtin.builtinDirty = true;
    m_Builtin.matrices[kBuiltinMatrixView] = matrix;
    Matrix4x4f::Invert_Full(matrix, m_Builtin.matrices[kBuiltinMatrixInverseView]);
    m_Builtin.worldMatrix.SetIdentity();
    // Uses the device projection as it is now. If the projection changes later,
    // UpdateViewProjectionMatrix has to bring this product up to date.
    m_Builtin.matrices[kBuiltinMatrixViewProjection] = Multiply(m_Builtin.matrices[kBuiltinMatrixProjection], matrix);
    // Bit 1 of the change mask records a view change; projection changes use bit 2.
    m_ChangeMask |= 1u;
    if (m_StereoMode != 0)
    {
        // Kind 1 is the view slot. Both eyes get the same matrix, so a caller that wants different
        // eyes sets them after this call.
        SetStereoMatrix(0, 1, matrix);
        SetStereoMatrix(1, 1, matrix);
    }
}

// Keeps two forms of the projection: the caller's own, returned by GetProjectionMatrix, and the
// converted one used for the view-projection. It does not rebuild the view-projection, so a call
// to UpdateViewProjectionMatrix or SetViewMatrix has to follow.
void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Builtin.builtinDirty = true;
    Matrix4x4f& device = m_Builtin.matrices[kBuiltinMatrixProjection];
    // The conversion works in place, so the slot is first filled with the caller's matrix. The
    // flip state goes in as well, which lets a flip set earlier apply to the new projection.
    device = matrix;
    // The real back end adapts the projection, also when the call arrives on a client.
    GfxDevice* real = GetBackendDeviceUnchecked();
    (real != nullptr ? real : this)->CalculateDeviceProjection(device, GetGraphicsCaps().keepProjectionDepthRange, m_Builtin.invertProjection);
    m_Builtin.userProjection = matrix;
    m_ChangeMask |= 2u;
    if (m_StereoMode != 0)
    {
        SetStereoMatrix(0, 0, matrix);
        SetStereoMatrix(1, 0, matrix);
    }
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    m_Builtin.builtinDirty = true;
    m_Builtin.matrices[kBuiltinMatrixViewProjection] = Multiply(m_Builtin.matrices[kBuiltinMatrixProjection], m_Builtin.matrices[kBuiltinMatrixView]);
}

// Converts in place. In column-major storage, element column * 4 + r belongs to row r, so each
// loop below changes one whole row.
void GfxDevice::CalculateDeviceProjection(Matrix4x4f& m, bool keepDepthRange, bool flipY)
{
    const bool reversedDepth = GetGraphicsCaps().usesReversedZ;
    if (keepDepthRange)
    {
        if (reversedDepth)
            for (int column = 0; column < 4; ++column)
                m.m_Data[column * 4 + 2] = -m.m_Data[column * 4 + 2];
        // Leaves before the flip: with keepDepthRange set, flipY has no effect here.
        return;
    }
    if (flipY)
        for (int column = 0; column < 4; ++column)
            m.m_Data[column * 4 + 1] = -m.m_Data[column * 4 + 1];
    // Clip depth from [-1, 1] to [0, 1], or to [1, 0] with reversed depth.
    const float d = reversedDepth ? -0.5f : 0.5f;
    // New depth row = d * depth row + 0.5 * w row. With w = 1, a depth of -1 becomes -0.5 + 0.5 =
    // 0 and a depth of 1 becomes 1; with d = -0.5 the two ends swap. The w row is only read, so
    // the columns are independent.
    for (int column = 0; column < 4; ++column)
        m.m_Data[column * 4 + 2] = d * m.m_Data[column * 4 + 2] + 0.5f * m.m_Data[column * 4 + 3];
}

void GfxDevice::SetCameraWorldClipPlanes(const Vector4f* planes)
{
    // Reads six planes, so the array must hold at least that many.
    for (int i = 0; i < 6; ++i)
        m_Builtin.vectors[kBuiltinVectorCameraWorldClipPlanes0 + i] = planes[i];
    m_Builtin.deviceStateDirty = true;
}

void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
    // The flip below is a negation of the current values, so repeating it for an unchanged state
    // would undo it.
    if (m_Builtin.invertProjection == invert)
        return;
    m_Builtin.invertProjection = invert;
    m_Builtin.deviceStateDirty = true;
    m_Builtin.vectors[kBuiltinVectorProjectionParams].x = invert ? -1.0f : 1.0f;
    Matrix4x4f& device = m_Builtin.matrices[kBuiltinMatrixProjection];
    // Element 1 keeps its value.
    device.m_Data[5] = -device.m_Data[5];
    // Works on the stored device matrix instead of converting userProjection again. Negating a
    // float is exact, so switching the flip on and off returns the same bits.
    device.m_Data[9] = -device.m_Data[9];
    device.m_Data[13] = -device.m_Data[13];
    m_ChangeMask |= 2u;
    m_Builtin.builtinDirty = true;
    m_Builtin.matrices[kBuiltinMatrixViewProjection] = Multiply(device, m_Builtin.matrices[kBuiltinMatrixView]);
}

// Multiplies only if the world or view changed since the last call. The reference points into
// m_Builtin, so a later call can change the value behind it.
const Matrix4x4f& GfxDevice::GetWorldViewMatrix()
{
    if (m_Builtin.worldViewDirty)
    {
        m_Builtin.worldViewMatrix = Multiply(m_Builtin.matrices[kBuiltinMatrixView], m_Builtin.worldMatrix);
        m_Builtin.worldViewDirty = false;
    }
    return m_Builtin.worldViewMatrix;
}

const Matrix4x4f& GfxDevice::GetWorldMatrix() { return m_Builtin.worldMatrix; }
const Matrix4x4f& GfxDevice::GetViewMatrix() { return m_Builtin.matrices[kBuiltinMatrixView]; }
// Returns the matrix as the caller gave it, before any depth or flip conversion;
// GetDeviceProjectionMatrix returns the converted one.
const Matrix4x4f& GfxDevice::GetProjectionMatrix() { return m_Builtin.userProjection; }
const Matrix4x4f& GfxDevice::GetDeviceProjectionMatrix() { return m_Builtin.matrices[kBuiltinMatrixProjection]; }

// ---------------------------------------------------------------- stereo
void GfxDevice::UpdateStereoMatrices(int eye)
{
    m_Stereo.UpdateCombinedMatrix(eye, true);
}

void GfxDevice::SetStereoMatrix(int eye, int kind, const Matrix4x4f& matrix)
{
    StereoMatrixSlot slot;
    // Kind 3 is computed from the others: readable, never set.
    TRELM_ERROR_FAIL_COND(kind == 3 || !StereoSlotForKind(kind, slot), "Trying to set an unsupported stereo matrix.");
    auto store = [&](int target) {
        m_Stereo.GetEyeMatrix(target, slot) = matrix;
        // A projection is kept twice per eye, as given and converted for the device, like the mono
        // pair in m_Builtin.
        if (kind == 0)
        {
            Matrix4x4f device = matrix;
            CalculateDeviceProjection(device, GetGraphicsCaps().keepProjectionDepthRange, m_Builtin.invertProjection);
            m_Stereo.GetEyeMatrix(target, kStereoDeviceProjection) = device;
        }
        // Runs after the slots are written, because the combined matrix depends on them.
        UpdateStereoMatrices(target);
    };
    store(eye);
    m_Stereo.PublishMatrix(eye, kind);
    // No particular eye is eye 0's record; with the both-eyes flag it is eye 1's as well, and
    // both eyes' constants get it.
    if (eye == StereoSupport::kBothEyes && m_Stereo.GetBothEyesView())
    {
        store(1);
        m_Stereo.PublishMatrix(0, kind);
        m_Stereo.PublishMatrix(1, kind);
    }
}

const Matrix4x4f& GfxDevice::GetStereoMatrix(int eye, int kind)
{
    StereoMatrixSlot slot;
    // An unknown kind is logged and answered with the view matrix, so the returned reference is
    // valid in every case. Kind 3 can be read here although SetStereoMatrix refuses it.
    if (!StereoSlotForKind(kind, slot))
    {
        TRELM_ERROR("Trying to get an unsupported stereo matrix.");
        slot = kStereoView;
    }
    return m_Stereo.GetEyeMatrix(eye, slot);
}

// No shader reads per-eye vectors: nothing keeps them.
void GfxDevice::SetStereoEyeVector(int, const Vector4f&) {}
void GfxDevice::SetStereoEyeVectors(const Vector4f*, int) {}
void GfxDevice::SetStereoTarget(int, int, int, int) {}
void GfxDevice::PushStereoMatrices() { m_Stereo.PushMatrices(); }
void GfxDevice::PopStereoMatrices() { m_Stereo.PopMatrices(); }

void GfxDevice::SetSinglePassStereo(int mode)
{
    m_Builtin.singlePassStereo = mode;
    m_Builtin.builtinDirty = true;
}

void GfxDevice::SetStereoEyeIndex(int eye)
{
    // The shader value is only 0 or 1, while stereoEyeIndex keeps the number itself.
    m_Builtin.vectors[kBuiltinVectorStereoEyeIndex].x = eye != 0 ? 1.0f : 0.0f;
    m_Builtin.stereoEyeIndex = eye;
    m_Builtin.builtinDirty = true;
    m_Builtin.deviceStateDirty = true;
}

// ---------------------------------------------------------------- built-in state
void GfxDevice::SaveBuiltinState(GfxBuiltinState& out) { out = m_Builtin; }
// Replaces the whole state including its dirty flags. Restoring marks nothing dirty by itself: the
// flags come back as they were when saved.
void GfxDevice::RestoreBuiltinState(const GfxBuiltinState& state) { m_Builtin = state; }

void GfxDevice::CopyBuiltinStateFrom(GfxDevice& other)
{
    GfxBuiltinState state;
    other.SaveBuiltinState(state);
    RestoreBuiltinState(state);
}

// ---------------------------------------------------------------- statistics
void GfxDeviceStats::ResetCounters()
{
    // The assignment below resets the whole object, so whatever must survive is copied out first.
    // A new field is cleared by default unless it is saved and put back here.
    const ScreenBlock keptScreen = screen;
    const double keptStart = timeStart;
    const float keptAccumulated = timeAccumulated;
    const int32_t keptValue = timeValue;
    const uint64_t clearedDrawCalls = drawCalls;
    const uint64_t clearedBatches = batches;
    *this = GfxDeviceStats();
    // The cleared totals become the last frame's numbers, so two resets in a row leave these at 0.
    lastFrameDrawCalls = clearedDrawCalls;
    lastFrameBatches = clearedBatches;
    screen = keptScreen;
    timeStart = keptStart;
    timeAccumulated = keptAccumulated;
    timeValue = keptValue;
}

void GfxDeviceStats::CopyCountersAndTimeFrom(const GfxDeviceStats& other)
{
    // The accumulated time and timeValue come from the other object, but the screen block and the
    // start of a running measurement stay with this one.
    const ScreenBlock keptScreen = screen;
    const double keptStart = timeStart;
    *this = other;
    screen = keptScreen;
    timeStart = keptStart;
}

void GfxDevice::ResetStats(GfxDeviceStats& stats) { stats.ResetCounters(); }

void GfxDevice::BeginStatsTiming(GfxDeviceStats& stats)
{
    stats.timeStart = TicksToSeconds(GetTimeSinceStartupTicks());
}

void GfxDevice::EndStatsTiming(GfxDeviceStats& stats)
{
    // Adds to the total, so several begin and end pairs sum up: a start at 10.0 s and an end at
    // 10.25 s add 0.25. The subtraction is done in double and only the small difference is
    // narrowed to float.
    stats.timeAccumulated += static_cast<float>(TicksToSeconds(GetTimeSinceStartupTicks()) - stats.timeStart);
}

void GfxDevice::ResetFrameStats() { ResetStats(m_Stats); }

void GfxDevice::BeginFrameStats()
{
    m_StatsTiming = true;
    BeginStatsTiming(m_Stats);
}

void GfxDevice::EndFrameStats()
{
    m_StatsTiming = false;
    EndStatsTiming(m_Stats);
}

// Whatever is counted between SaveDrawStats and RestoreDrawStats disappears from m_Stats. There is
// one saved copy, so the pairs cannot be nested.
void GfxDevice::SaveDrawStats() { m_SavedStats.CopyCountersAndTimeFrom(m_Stats); }
void GfxDevice::RestoreDrawStats() { m_Stats.CopyCountersAndTimeFrom(m_SavedStats); }

void GfxDevice::SetGlobalDepthBias(float factor, float units)
{
    m_Builtin.depthBiasFactor = factor;
    m_Builtin.depthBiasUnits = units;
    m_Builtin.deviceStateDirty = true;
}

void GfxDevice::GetGlobalDepthBias(float& factor, float& units)
{
    factor = m_Builtin.depthBiasFactor;
    units = m_Builtin.depthBiasUnits;
}

// ---------------------------------------------------------------- shared objects and programs
void GfxDevice::ReleaseSharedMeshData(GfxSharedObject* object) { ReleaseShared(object); }
void GfxDevice::ReleaseSharedArrayData(GfxSharedObject* object) { ReleaseShared(object); }
void GfxDevice::ReleaseSharedPropertySheet(GfxSharedObject* object) { ReleaseShared(object); }

// Uses up one reference to the skin data, whether or not anything was uploaded.
void GfxDevice::UpdateSkinBuffer(void* buffer, void* skin)
{
    GfxSkinBoneData* data = static_cast<GfxSkinBoneData*>(skin);
    if (data == nullptr)
        return;
    // The matrices may be read only once the work behind the fence has finished, so this comes
    // before both the upload and the release.
    SyncFence(data->fence);
    if (buffer != nullptr && data->boneMatrices != nullptr && data->boneCount > 0)
        SetComputeBufferData(static_cast<GfxBuffer*>(buffer), data->boneMatrices, size_t(data->boneCount) * 64, 0);
    ReleaseShared(data);
}

void GfxDevice::DeleteGpuProgram(GpuProgram* program)
{
    TRELM_DELETE(program, kMemShader);
}

void GfxDevice::SetBuiltinVector(int index, const Vector4f& value)
{
    // An index out of range is ignored without a message and leaves the dirty flag alone.
    if (index < 0 || index >= kBuiltinVectorParamCount)
        return;
    m_Builtin.vectors[index] = value;
    m_Builtin.builtinDirty = true;
}

void GfxDevice::SetBuiltinTexture(int index, int32_t textureID, int32_t dimension)
{
    if (index < 0 || index >= kBuiltinTextureParamCount)
        return;
    m_Builtin.textures[index].textureID = textureID;
    m_Builtin.textures[index].dimension = dimension;
    m_Builtin.builtinDirty = true;
}

void GfxDevice::SetBuiltinMatrix(int index, const Matrix4x4f& value)
{
    if (index < 0 || index >= kBuiltinMatrixParamCount)
        return;
    // Writes this one slot only. SetViewMatrix and SetProjectionMatrix are the calls that also
    // refresh the matrices derived from or kept beside it.
    m_Builtin.matrices[index] = value;
    m_Builtin.builtinDirty = true;
}
