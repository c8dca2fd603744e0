/*
 * Holds the matrices, rectangles and constant blocks of single-pass stereo and passes changes on
 * to the back end through m_Implementation. Block 0 serves rendering for no particular eye; block
 * 1 holds both eyes, with eye 1's matrices 64 bytes after eye 0's. Publishing writes a matrix into
 * m_Blocks and uploads the same range, so the two copies stay equal. m_EyeMatrices keeps the eyes'
 * matrices a second time, which lets EndStereoPass rebuild what BeginStereoPass zeroed. Setup
 * comes first; after that BeginStereoPass, DrawStereo and EndStereoPass run in this order, with
 * the device's mode and eye mask unchanged between them.
 */
#include "Runtime/GfxDevice/extensions/StereoSupport.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceBuiltinState.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Math/Simd/MatrixKernels.h"

#include <cstring>

#define TRELM_LOG_SOURCE "Runtime/GfxDevice/extensions/StereoSupportExt"

namespace
{
    // Indexed by block number. Setup repeats these names when it pairs the buffers, so both places
    // must be changed together.
    const char* const kBlockShaderNames[StereoSupport::kBlockCount] = {"TrelmStereoGlobals", "TrelmStereoGlobals_LeftRight"};

    DefaultGfxDeviceImpl s_DefaultGfxDeviceImpl;
}

DefaultGfxDeviceImpl& DefaultGfxDeviceImpl::Get()
{
    return s_DefaultGfxDeviceImpl;
}

StereoSupport::StereoSupport() : m_SavedBlocks(kMemDynamicArray)
{
    std::memset(m_Blocks, 0, sizeof(m_Blocks));
    std::memset(m_EyeRect, 0, sizeof(m_EyeRect));
    std::memset(m_EyeRect2, 0, sizeof(m_EyeRect2));
    std::memset(m_EyeMatrices, 0, sizeof(m_EyeMatrices));
    m_ActiveEye = 0;
    // m_Implementation is never null from here on, which is why the other methods call it without
    // a test.
    m_Implementation = &DefaultGfxDeviceImpl::Get();
    m_Device = nullptr;
    m_BothEyesView = false;
    m_InstancedDraw = true;
    m_ZeroedEye = -1;
}

int StereoSupport::DeviceStereoMode() const
{
    return m_Device != nullptr ? m_Device->GetStereoMode() : 0;
}

int StereoSupport::DeviceEyeMask() const
{
    // With no device both eyes count as targeted, so BeginStereoPass skips the branch that uses
    // m_Device without a test.
    return m_Device != nullptr ? m_Device->GetStereoState() : 3;
}

Matrix4x4f StereoSupport::GetBlockMatrix(int block, int byteOffset) const
{
    // Blocks are plain bytes, so matrices are copied in and out. The 64 bytes must lie inside the
    // block: byteOffset may be 1024 at most.
    Matrix4x4f m;
    std::memcpy(m.m_Data, m_Blocks[block] + byteOffset, sizeof(m.m_Data));
    return m;
}

void StereoSupport::SetBlockMatrix(int block, int byteOffset, const Matrix4x4f& matrix)
{
    std::memcpy(m_Blocks[block] + byteOffset, matrix.m_Data, sizeof(matrix.m_Data));
}

Vector4f StereoSupport::GetBlockVector(int block, int byteOffset) const
{
    Vector4f v;
    std::memcpy(v.GetPtr(), m_Blocks[block] + byteOffset, sizeof(v));
    return v;
}

void StereoSupport::SetBlockVector(int block, int byteOffset, const Vector4f& vector)
{
    std::memcpy(m_Blocks[block] + byteOffset, vector.GetPtr(), sizeof(vector));
}

void StereoSupport::Setup(ISinglePassStereoImpl* implementation, GfxDevice* device)
{
    if (implementation != nullptr)
        m_Implementation = implementation;
    m_Device = device;

    // Block 1 draws each eye into one half of a double-wide target.
    SetBlockVector(0, kScaleOffsetOffset + 0, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    SetBlockVector(0, kScaleOffsetOffset + 16, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    // x and y scale, z and w offset: a horizontal coordinate from 0 to 1 lands in 0 to 0.5 for eye
    // 0 and in 0.5 to 1 for eye 1.
    SetBlockVector(1, kScaleOffsetOffset + 0, Vector4f(0.5f, 1.0f, 0.0f, 0.0f));
    SetBlockVector(1, kScaleOffsetOffset + 16, Vector4f(0.5f, 1.0f, 0.5f, 0.0f));

    // The back end receives the address of the blocks, not a copy made here. The vectors above are
    // written first, so a back end that reads the bytes while registering already finds them.
    for (int b = 0; b < kBlockCount; ++b)
        m_Implementation->RegisterConstantBlock(b, kBlockShaderNames[b], kBlockSize, m_Blocks[b]);

    if (m_Device != nullptr)
    {
        m_Device->PairStereoConstantBuffers("TrelmStereoGlobals_LeftRight", "TrelmStereoGlobals_LeftRight", "TrelmStereoGlobals", kBlockSize);
        if (m_Implementation->m_InstancedSinglePass)
        {
            const uint8_t zeros[32] = {};
            const float eyeIndices[8] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
            m_Device->UpdateConstantBuffer(ConstantBufferDesc{"TrelmStereoEyeIndices", 32}, zeros, sizeof(zeros));
            m_Device->UpdateConstantBuffer(ConstantBufferDesc{"TrelmStereoEyeIndices_LeftRight", 32}, zeros, sizeof(zeros));
            // Replaces the zeros sent just before: one buffer serves both eyes, with eye 0's four
            // floats in bytes 0 to 15 and eye 1's in bytes 16 to 31.
            m_Device->UpdateConstantBuffer(ConstantBufferDesc{"TrelmStereoEyeIndices_LeftRight", 32}, eyeIndices, sizeof(eyeIndices));
            m_Device->PairStereoConstantBuffers("TrelmStereoEyeIndices_LeftRight", "TrelmStereoEyeIndices_LeftRight", "TrelmStereoEyeIndices", 32);
        }
        else
        {
            const int32_t zeros[4] = {0, 0, 0, 0};
            const int32_t left[4] = {0, 0, 0, 0};
            // Without instancing each eye has its own buffer. The index is the first integer, and
            // the other three fill up the 16 bytes.
            const int32_t right[4] = {1, 0, 0, 0};
            m_Device->UpdateConstantBuffer(ConstantBufferDesc{"TrelmStereoEyeIndex", 16}, zeros, sizeof(zeros));
            m_Device->UpdateConstantBuffer(ConstantBufferDesc{"TrelmEyeIndex_Left", 16}, left, sizeof(left));
            m_Device->UpdateConstantBuffer(ConstantBufferDesc{"TrelmEyeIndex_Right", 16}, right, sizeof(right));
            m_Device->PairStereoConstantBuffers("TrelmEyeIndex_Left", "TrelmEyeIndex_Right", "TrelmStereoEyeIndex", 16);
        }
        m_Device->SetStereoMode(0);
    }

    // A device already in mode 0 does not call back into SetStereoMode, so the active eye has to
    // be set here as well.
    m_ActiveEye = kBothEyes;
    if (m_Device != nullptr)
        m_Device->SetStereoState(3);
}

void StereoSupport::SetEyeRect(int eye, const RectInt& rect, int skipFlags)
{
    if (eye != 0 && eye != 1)
        return;
    m_EyeRect[eye] = rect;
    // A rectangle not applied now is picked up later from m_EyeRect, by SetStereoMode,
    // BeginStereoPass or SwitchStereoEye.
    if ((skipFlags & 1) == 0 && m_Device != nullptr && m_Device->GetStereoMode() == 1 && eye == m_ActiveEye)
        m_Implementation->ApplyEyeRect(m_EyeRect[eye]);
}

void StereoSupport::SetEyeRectsFromViewport(const RectInt& viewport, int targetWidth, int mode)
{
    for (int eye = 0; eye < 2; ++eye)
    {
        RectInt rect = viewport;
        // In a target 1280 wide, a viewport with x 100 and width 1000 becomes x 50 for eye 0 and x
        // 690 for eye 1, both 500 wide. Integer division rounds odd values down.
        if (mode == 1)
            rect = RectInt{eye * (targetWidth / 2) + viewport.x / 2, viewport.y, viewport.width / 2, viewport.height};
        SetEyeRect(eye, rect, 0);
    }
}

void StereoSupport::SetEyeRects2(const RectInt& left, const RectInt& right)
{
    m_Implementation->SetEyeRectPair(left, right);
    m_EyeRect2[0] = left;
    m_EyeRect2[1] = right;
    if (m_ActiveEye == 0 || m_ActiveEye == 1)
        m_Implementation->ApplyEyeRect2(m_EyeRect2[m_ActiveEye]);
}

void StereoSupport::SetStereoMode(int mode)
{
    if (mode == 1)
    {
        m_Implementation->ApplyEyeRect(m_EyeRect[0]);
        m_ActiveEye = 0;
    }
    else if (mode != 0)
    {
        m_ActiveEye = 0;
    }
    else
    {
        // The device still reports the old mode here because StoreStereoMode runs last. Storing
        // the new mode earlier would make this test fail, and the target would keep one eye's
        // rectangle.
        if (m_Device != nullptr && m_Device->GetStereoMode() == 1)
            m_Implementation->ApplyEyeRect(m_Device->GetCurrentRect());
        m_ActiveEye = kBothEyes;
    }
    if (m_Device != nullptr)
        m_Device->StoreStereoMode(mode);
}

void StereoSupport::UpdateCombinedMatrix(int eye, bool engineOnly)
{
    const int e = eye == kBothEyes ? 0 : (eye == 1 ? 1 : 0);
    MatrixKernels::Product(m_EyeMatrices[e][kStereoDeviceProjection], m_EyeMatrices[e][kStereoView], m_EyeMatrices[e][kStereoCombined]);
    if (engineOnly)
        return;
    // Both eyes address the non-stereo block, a single eye the eye block.
    const int block = eye == kBothEyes ? 0 : 1;
    Matrix4x4f combined;
    // Multiplied from the block's own matrices, not copied from kStereoCombined: block 0 may hold
    // the device's projection and view from the SetNonStereo methods, which differ from eye 0's
    // stored ones.
    MatrixKernels::Product(GetBlockMatrix(block, kProjectionOffset + 64 * e), GetBlockMatrix(block, kViewOffset + 64 * e), combined);
    SetBlockMatrix(block, kViewProjectionOffset + 64 * e, combined);
    m_Implementation->UploadBlockMatrix(block, kViewProjectionOffset + 64 * e, combined);
}

void StereoSupport::PublishMatrix(int eye, int kind)
{
    // Both eyes address the non-stereo block at eye 0's offsets.
    const int block = eye == kBothEyes ? 0 : 1;
    const int e = eye == 1 ? 1 : 0;
    auto publish = [&](int offset, const Matrix4x4f& matrix) {
        SetBlockMatrix(block, offset + 64 * e, matrix);
        m_Implementation->UploadBlockMatrix(block, offset + 64 * e, matrix);
    };
    const Matrix4x4f* const eyeMatrices = m_EyeMatrices[e];
    switch (kind)
    {
        case 0:
            // Shaders get the projection as adjusted by the device; the one the caller set stays
            // in kStereoProjection.
            publish(kProjectionOffset, eyeMatrices[kStereoDeviceProjection]);
            UpdateCombinedMatrix(eye, false);
            break;
        case 1:
        {
            Matrix4x4f inverse;
            Matrix4x4f::Invert_Full(eyeMatrices[kStereoView], inverse);
            publish(kViewOffset, eyeMatrices[kStereoView]);
            publish(kInverseViewOffset, inverse);
            // Has to follow the publishing of the view, since the combined matrix is multiplied
            // from what the block holds by then. For eye 1 the uploads go to 192, 320 and 448.
            UpdateCombinedMatrix(eye, false);
            break;
        }
        case 4: publish(kKind4Offset, eyeMatrices[kStereoKind4]); break;
        case 16: publish(kKind16Offset, eyeMatrices[kStereoKind16]); break;
        case 17: publish(kKind17Offset, eyeMatrices[kStereoKind17]); break;
        case 5:
        {
            const Matrix4x4f& cameraToWorld = eyeMatrices[kStereoKind5];
            publish(kKind5Offset, cameraToWorld);
            // Elements 12 to 14 are the translation column of a column-major matrix. Positions are
            // vectors, so eye 1's lies 16 bytes after eye 0's, not 64.
            const Vector4f position(cameraToWorld.m_Data[12], cameraToWorld.m_Data[13], cameraToWorld.m_Data[14], 1.0f);
            SetBlockVector(block, kEyePositionOffset + 16 * e, position);
            m_Implementation->UploadBlockVector(block, kEyePositionOffset + 16 * e, position);
            break;
        }
        default:
            // Kind 3 ends here too, because the combined matrix is only ever computed.
            TRELM_ERROR("Invalid param to SetStereoMatrix()");
            break;
    }
}

void StereoSupport::SetNonStereoProjection()
{
    if (m_Device == nullptr)
        return;
    const Matrix4x4f& projection = m_Device->GetBuiltinState().matrices[kBuiltinMatrixProjection];
    SetBlockMatrix(0, kProjectionOffset, projection);
    m_Implementation->UploadBlockMatrix(0, kProjectionOffset, projection);
}

void StereoSupport::SetNonStereoViewMatrices()
{
    if (m_Device == nullptr)
        return;
    const GfxBuiltinState& builtin = m_Device->GetBuiltinState();
    // Pairs of block offset and built-in matrix index. The view-projection is taken ready-made
    // from the device, so it must be up to date before this call.
    const int slots[3][2] = {{kViewOffset, kBuiltinMatrixView}, {kInverseViewOffset, kBuiltinMatrixInverseView}, {kViewProjectionOffset, kBuiltinMatrixViewProjection}};
    for (const auto& slot : slots)
    {
        SetBlockMatrix(0, slot[0], builtin.matrices[slot[1]]);
        m_Implementation->UploadBlockMatrix(0, slot[0], builtin.matrices[slot[1]]);
    }
}

void StereoSupport::SetNonStereoViewProjection()
{
    if (m_Device == nullptr)
        return;
    const Matrix4x4f& viewProjection = m_Device->GetBuiltinState().matrices[kBuiltinMatrixViewProjection];
    SetBlockMatrix(0, kViewProjectionOffset, viewProjection);
    m_Implementation->UploadBlockMatrix(0, kViewProjectionOffset, viewProjection);
}

void StereoSupport::FlipStereoProjections()
{
    // The device's own matrices are already turned over and only need copying; the eyes'
    // projections are negated below.
    SetNonStereoProjection();
    SetNonStereoViewProjection();
    if (DeviceStereoMode() == 0)
        return;
    for (int e = 0; e < 2; ++e)
    {
        Matrix4x4f projection = GetBlockMatrix(1, kProjectionOffset + 64 * e);
        // The y row (column-major elements 5, 9 and 13).
        for (int i : {5, 9, 13})
            projection.m_Data[i] = -projection.m_Data[i];
        SetBlockMatrix(1, kProjectionOffset + 64 * e, projection);
        m_Implementation->UploadBlockMatrix(1, kProjectionOffset + 64 * e, projection);
        // Stored before UpdateCombinedMatrix, which reads this copy as well as the block.
        // EndStereoPass restores from it too, so an old value here would undo the flip.
        m_EyeMatrices[e][kStereoDeviceProjection] = projection;
        UpdateCombinedMatrix(e, false);
    }
}

// Each saved entry is the eye block and the eye matrices by kind, so that GetStereoMatrix
// answers what the restored block holds.
void StereoSupport::PushMatrices()
{
    const size_t at = m_SavedBlocks.size();
    // An entry is 1,088 bytes of block and, at 64 bytes a matrix, 1,024 bytes of eye matrices. The
    // two copies below fill it completely, so no byte stays unset. Block 0 is not saved.
    m_SavedBlocks.resize_uninitialized(at + kSavedEntrySize);
    std::memcpy(m_SavedBlocks.data() + at, m_Blocks[1], kBlockSize);
    std::memcpy(m_SavedBlocks.data() + at + kBlockSize, m_EyeMatrices, sizeof(m_EyeMatrices));
}

void StereoSupport::PopMatrices()
{
    // A pop with nothing saved leaves the block and the matrices as they are and uploads nothing.
    if (m_SavedBlocks.size() < kSavedEntrySize)
        return;
    const size_t at = m_SavedBlocks.size() - kSavedEntrySize;
    std::memcpy(m_Blocks[1], m_SavedBlocks.data() + at, kBlockSize);
    std::memcpy(m_EyeMatrices, m_SavedBlocks.data() + at + kBlockSize, sizeof(m_EyeMatrices));
    m_SavedBlocks.resize_uninitialized(at);
    m_Implementation->UploadBlock(1, m_Blocks[1]);
}

void StereoSupport::BeginStereoPass()
{
    const int mode = DeviceStereoMode();
    const int mask = DeviceEyeMask();
    if (mask != 3 && (mode == 2 || mode == 3))
    {
        // For the left eye alone a single instance is enough. For the right eye the draw stays
        // instanced, and eye 0's instance is the one that collapses.
        m_InstancedDraw = mask != 1;
        // The eye left out draws with zero matrices: every vertex of its instance collapses.
        m_ZeroedEye = (mask & 1) != 0 ? 1 : 0;
        Matrix4x4f zero;
        std::memset(zero.m_Data, 0, sizeof(zero.m_Data));
        for (int offset : {kProjectionOffset, kViewProjectionOffset})
        {
            // Only the block and its upload are zeroed. m_EyeMatrices keeps the real projection
            // for EndStereoPass.
            SetBlockMatrix(1, offset + 64 * m_ZeroedEye, zero);
            m_Implementation->UploadBlockMatrix(1, offset + 64 * m_ZeroedEye, zero);
        }
        // Modes 2 and 3 start with eye 0 active, so the right eye's rectangles have to be applied
        // explicitly; EndStereoPass puts eye 0's back.
        if (mask == 2)
        {
            m_Implementation->ApplyEyeRect(m_EyeRect[1]);
            if (m_Device->IsScissorEnabled())
                m_Implementation->ApplyEyeRect2(m_EyeRect2[1]);
        }
    }
    // The back end's own viewport setting leaves a double-wide target to the eyes' rectangles.
    if (mode == 1 && (m_ActiveEye == 0 || m_ActiveEye == 1))
        m_Implementation->ApplyEyeRect(m_EyeRect[m_ActiveEye]);
    m_Implementation->BindEyeConstants(m_ActiveEye, false);
}

void StereoSupport::EndStereoPass()
{
    const int mode = DeviceStereoMode();
    // Must take the same decision as BeginStereoPass. If the mode or mask changed in between, the
    // zeroed projection would stay in the block.
    if (DeviceEyeMask() == 3 || (mode != 2 && mode != 3))
        return;
    m_InstancedDraw = true;
    if (m_ZeroedEye >= 0)
    {
        const int e = m_ZeroedEye;
        SetBlockMatrix(1, kProjectionOffset + 64 * e, m_EyeMatrices[e][kStereoDeviceProjection]);
        m_Implementation->UploadBlockMatrix(1, kProjectionOffset + 64 * e, m_EyeMatrices[e][kStereoDeviceProjection]);
        // Runs after the projection is back in the block, because it multiplies that projection
        // with the block's view, which was never zeroed.
        UpdateCombinedMatrix(e, false);
        m_ZeroedEye = -1;
    }
    if (DeviceEyeMask() == 2)
    {
        m_Implementation->ApplyEyeRect(m_EyeRect[0]);
        if (m_Device->IsScissorEnabled())
            m_Implementation->ApplyEyeRect2(m_EyeRect2[0]);
    }
}


void StereoSupport::SwitchStereoEye()
{
    // An active eye of kBothEyes also becomes 0, so one eye is current after each switch.
    m_ActiveEye = m_ActiveEye == 0 ? 1 : 0;
    m_Implementation->ApplyEyeRect(m_EyeRect[m_ActiveEye]);
    if (m_Device != nullptr && m_Device->IsScissorEnabled())
        m_Implementation->ApplyEyeRect2(m_EyeRect2[m_ActiveEye]);
    m_Implementation->BindEyeConstants(m_ActiveEye, true);
}
