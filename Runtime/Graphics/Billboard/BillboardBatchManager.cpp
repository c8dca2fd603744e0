/*
 * Turns a camera's view matrix into the axes and yaw that billboards share, and publishes them as
 * three built-in device vectors and a global keyword. SetBillboardCameraParams does the writing;
 * BillboardStateSave captures the values when constructed, writes through that same function and
 * puts them back in Restore. The vertex format is fetched once by the registered Initialize and
 * dropped by Cleanup. The keyword index is looked up at each use and may be -1, in which case the
 * keyword is left alone while the vectors are still written.
 */
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/ShaderImpl/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/ShaderKeywordMap.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

#include <cmath>

namespace BillboardDetail
{
    // The manager instance holds nothing of its own: the module's values are its statics.
    struct BillboardBatchManager
    {
        uint8_t unused = 0;
    };

    BillboardBatchManager* s_Manager = nullptr;
    MeshVertexFormat* s_VertexFormat = nullptr;

    // The global map starts with the shader class, after this module: asked at each use, which
    // also follows a map made again.
    int FaceCameraPositionKeyword()
    {
        ShaderGlobalKeywordMap* keywords = GetShaderGlobalKeywordMap();
        return keywords != nullptr ? keywords->Create("BILLBOARD_FACE_CAMERA_POS") : -1;
    }

    struct Names
    {
        BillboardPropertyNames names;
        Names()
        {
            names.tangent.Init("trelm_BillboardTangent");
            names.normal.Init("trelm_BillboardNormal");
            names.cameraParams.Init("trelm_BillboardCameraParams");
            names.info.Init("trelm_BillboardInfo");
            names.size.Init("trelm_BillboardSize");
            names.imageTexCoords.Init("trelm_BillboardImageTexCoords");
        }
    };
    Names s_Names;

    struct VectorIndices
    {
        int tangent = BuiltinVectorParamIndex("trelm_BillboardTangent");
        int normal = BuiltinVectorParamIndex("trelm_BillboardNormal");
        int cameraParams = BuiltinVectorParamIndex("trelm_BillboardCameraParams");
    };

    // The static is built on the first call, so the three name lookups run then and not while the
    // module's globals are constructed. The indices stay fixed from there on.
    const VectorIndices& Indices()
    {
        static const VectorIndices s_Indices;
        return s_Indices;
    }

    void Initialize(void*)
    {
        s_Manager = TRELM_NEW(BillboardBatchManager, kMemRenderer)();
        ChannelInfo channels[kShaderChannelCount] = {};
        VertexFormatAndDimension formats[kShaderChannelCount];
        for (int i = 0; i < kShaderChannelCount; ++i)
            formats[i] = kDefaultVertexChannelFormats[i];
        // Keeps the channel's default format and widens only its component count. It starts at
        // byte 20, after 12 bytes of position and 8 of the first texture coordinate.
        formats[kShaderChannelTexCoord1] = MakeVertexFormatAndDimension(GetVertexFormatOf(formats[kShaderChannelTexCoord1]), 4);
        BuildChannelLayout(channels, formats, kBillboardChannelMask, 0);
        s_VertexFormat = GetMeshVertexFormatManager().GetVertexFormat(channels);
    }

    void Cleanup(void*)
    {
        TRELM_DELETE(s_Manager, kMemRenderer);
        s_Manager = nullptr;
        // Only the pointer is dropped: the format was obtained from the vertex format manager, so
        // it is not deleted here.
        s_VertexFormat = nullptr;
    }

    RegisterRuntimeInitializeAndCleanup s_Node(&Initialize, &Cleanup, 1);

    Vector3f Row(const Matrix4x4f& m, int row)
    {
        return Vector3f(m.Get(row, 0), m.Get(row, 1), m.Get(row, 2));
    }

    // Writes the keyword in both directions, so a false clears what an earlier camera enabled. A
    // negative index means there is no keyword map, and the set is left untouched.
    void SetKeyword(ShaderKeywordSet& keywords, bool enabled)
    {
        const int keyword = FaceCameraPositionKeyword();
        if (keyword < 0)
            return;
        if (enabled)
            keywords.Enable(keyword);
        else
            keywords.Disable(keyword);
    }
}

BillboardCameraVectors ComputeBillboardCameraVectors(const Matrix4x4f& view)
{
    const Vector3f up(0.0f, 1.0f, 0.0f);
    BillboardCameraVectors out;
    // With up = (0, 1, 0) the cross product of a row (x, y, z) is (-z, 0, x), so this tangent is
    // horizontal. It shrinks to zero as the row nears the vertical, and normalising it there would
    // divide by almost nothing, hence the threshold on the squared length.
    out.tangent = Cross(BillboardDetail::Row(view, 2), up);
    if (SqrMagnitude(out.tangent) <= 1e-6f)
        out.tangent = BillboardDetail::Row(view, 0);
    else
        out.tangent = Normalize(out.tangent);
    // This gives (t.z, 0, -t.x): a tangent of (-1, 0, 0) yields (0, 0, 1). It vanishes only when
    // the tangent is itself nearly vertical, which can happen with the view's x axis taken as the
    // fallback.
    out.normal = Cross(up, out.tangent);
    if (SqrMagnitude(out.normal) <= 1e-6f)
        out.normal = BillboardDetail::Row(view, 1);
    else
        out.normal = Normalize(out.normal);
    // A tangent of (-1, 0, 0) gives atan2(1, 0) = pi/2. A tangent of (1, 0, 0) gives -pi/2, which
    // the wrap below turns into 3 pi/2.
    out.yaw = std::atan2(-out.tangent.x, out.tangent.z);
    if (out.yaw < 0.0f)
        out.yaw += 2.0f * float(M_PI);
    // Rounding can carry a yaw just below 0 up to 2 pi itself.
    if (out.yaw >= 2.0f * float(M_PI))
        out.yaw = 0.0f;
    return out;
}

void SetBillboardCameraParams(ShaderKeywordSet& keywords, GfxDevice& device, bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& cameraPosition)
{
    BillboardDetail::SetKeyword(keywords, faceCameraPosition);
    const BillboardCameraVectors vectors = ComputeBillboardCameraVectors(view);
    const BillboardDetail::VectorIndices& index = BillboardDetail::Indices();
    device.SetBuiltinVector(index.tangent, Vector4f(vectors.tangent.x, vectors.tangent.y, vectors.tangent.z, 0.0f));
    device.SetBuiltinVector(index.normal, Vector4f(vectors.normal.x, vectors.normal.y, vectors.normal.z, 0.0f));
    device.SetBuiltinVector(index.cameraParams, Vector4f(cameraPosition.x, cameraPosition.y, cameraPosition.z, vectors.yaw));
}

// Construct this before the first SetCameraParams, since it records whatever stands at that
// moment. Both references are kept, so the keyword set and the device must outlive the object. A
// missing keyword is recorded as disabled.
BillboardStateSave::BillboardStateSave(ShaderKeywordSet& keywords, GfxDevice& device)
    : m_Keywords(keywords)
    , m_Device(device)
{
    const BillboardDetail::VectorIndices& index = BillboardDetail::Indices();
    const Vector4f* vectors = device.GetBuiltinState().vectors;
    // The values are copied because later SetBuiltinVector calls change the very array this
    // pointer reads.
    m_Saved[0] = vectors[index.tangent];
    m_Saved[1] = vectors[index.normal];
    m_Saved[2] = vectors[index.cameraParams];
    const int keyword = BillboardDetail::FaceCameraPositionKeyword();
    m_KeywordEnabled = keyword >= 0 && keywords.IsEnabled(keyword) ? 1 : 0;
}

void BillboardStateSave::SetCameraParams(bool faceCameraPosition, const Matrix4x4f& view, const Vector3f& cameraPosition)
{
    SetBillboardCameraParams(m_Keywords, m_Device, faceCameraPosition, view, cameraPosition);
    // Only changes made through this method count: values written directly to the device or the
    // keyword set do not make Restore act.
    m_Changed = 1;
}

// The changed flag stays set, so a second call writes the same saved values again.
void BillboardStateSave::Restore()
{
    if (m_Changed == 0)
        return;
    BillboardDetail::SetKeyword(m_Keywords, m_KeywordEnabled != 0);
    const BillboardDetail::VectorIndices& index = BillboardDetail::Indices();
    m_Device.SetBuiltinVector(index.tangent, m_Saved[0]);
    m_Device.SetBuiltinVector(index.normal, m_Saved[1]);
    m_Device.SetBuiltinVector(index.cameraParams, m_Saved[2]);
}

MeshVertexFormat* GetBillboardVertexFormat()
{
    return BillboardDetail::s_VertexFormat;
}

int GetBillboardFaceCameraPositionKeyword()
{
    return BillboardDetail::FaceCameraPositionKeyword();
}

const BillboardPropertyNames& GetBillboardPropertyNames()
{
    return BillboardDetail::s_Names.names;
}
