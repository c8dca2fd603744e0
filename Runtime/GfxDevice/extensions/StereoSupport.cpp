#include "Runtime/GfxDevice/extensions/StereoSupport.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Simd/MatrixKernels.h"

#include <cstring>

namespace
{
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
    m_Implementation = &DefaultGfxDeviceImpl::Get();
    m_Device = nullptr;
    m_BothEyesView = false;
}

Matrix4x4f StereoSupport::GetBlockMatrix(int block, int byteOffset) const
{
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
    SetBlockVector(1, kScaleOffsetOffset + 0, Vector4f(0.5f, 1.0f, 0.0f, 0.0f));
    SetBlockVector(1, kScaleOffsetOffset + 16, Vector4f(0.5f, 1.0f, 0.5f, 0.0f));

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
            m_Device->UpdateConstantBuffer(ConstantBufferDesc{"TrelmStereoEyeIndices_LeftRight", 32}, eyeIndices, sizeof(eyeIndices));
            m_Device->PairStereoConstantBuffers("TrelmStereoEyeIndices_LeftRight", "TrelmStereoEyeIndices_LeftRight", "TrelmStereoEyeIndices", 32);
        }
        else
        {
            const int32_t zeros[4] = {0, 0, 0, 0};
            const int32_t left[4] = {0, 0, 0, 0};
            const int32_t right[4] = {1, 0, 0, 0};
            m_Device->UpdateConstantBuffer(ConstantBufferDesc{"TrelmStereoEyeIndex", 16}, zeros, sizeof(zeros));
            m_Device->UpdateConstantBuffer(ConstantBufferDesc{"TrelmEyeIndex_Left", 16}, left, sizeof(left));
            m_Device->UpdateConstantBuffer(ConstantBufferDesc{"TrelmEyeIndex_Right", 16}, right, sizeof(right));
            m_Device->PairStereoConstantBuffers("TrelmEyeIndex_Left", "TrelmEyeIndex_Right", "TrelmStereoEyeIndex", 16);
        }
        m_Device->SetStereoMode(0);
    }

    m_ActiveEye = kBothEyes;
    if (m_Device != nullptr)
        m_Device->SetStereoState(3);
}

void StereoSupport::SetEyeRect(int eye, const RectInt& rect, int skipFlags)
{
    if (eye != 0 && eye != 1)
        return;
    m_EyeRect[eye] = rect;
    if ((skipFlags & 1) == 0 && m_Device != nullptr && m_Device->GetStereoMode() == 1 && eye == m_ActiveEye)
        m_Implementation->ApplyEyeRect(m_EyeRect[eye]);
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
    MatrixKernels::Product(GetBlockMatrix(block, kProjectionOffset + 64 * e), GetBlockMatrix(block, kViewOffset + 64 * e), combined);
    SetBlockMatrix(block, kViewProjectionOffset + 64 * e, combined);
    m_Implementation->UploadBlockMatrix(block, kViewProjectionOffset + 64 * e, combined);
}
