#pragma once
// The stereo record every graphics device embeds: per-eye matrices and rectangles, the two
// shader-visible 1,088-byte constant blocks of single-pass stereo ("TrelmStereoGlobals" for
// non-stereo rendering, "TrelmStereoGlobals_LeftRight" for the two eyes), the stereo mode's
// active eye and the back end's ISinglePassStereoImpl. Used only by the thread that owns the
// device; no locks.
//
// Constant block layout (matrices column-major, 64 bytes; e = eye 0 or 1):
//   0 + 64e projection · 128 + 64e view · 256 + 64e inverse view · 384 + 64e projection x view
//   512 + 64e kind 16 · 640 + 64e kind 17 · 768 + 64e kind 4 · 896 + 64e kind 5
//   1024 + 16e translation of kind 5 with w = 1 · 1056 + 16e texture scale and offset

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/PluginInterface/RenderingExtPlugins.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;

// The back end's side: the few operations that touch the graphics API.
class ISinglePassStereoImpl
{
public:
    ISinglePassStereoImpl() = default;
    virtual ~ISinglePassStereoImpl() = default;

    virtual void ApplyEyeRect(const RectInt& rect) = 0;
    virtual void SetEyeRectPair(const RectInt& left, const RectInt& right) = 0;
    virtual void ApplyEyeRect2(const RectInt& rect) = 0;
    // Called around the device's stereo draws, not by the record.
    virtual void BindEyeConstants(int eye, bool switching) = 0;
    // blockBytes stays valid for the record's lifetime.
    virtual void RegisterConstantBlock(int block, const char* shaderName, int size, const void* blockBytes) = 0;
    // Called by the device when it restores a saved block, not by the record.
    virtual void UploadBlock(int block, const void* blockBytes) = 0;
    virtual void UploadBlockMatrix(int block, int byteOffset, const Matrix4x4f& matrix) = 0;
    virtual void UploadBlockVector(int block, int byteOffset, const Vector4f& vector) = 0;

    // True when the back end renders single-pass stereo by instancing: it then needs the
    // eye-index constants "TrelmStereoEyeIndices" instead of "TrelmStereoEyeIndex".
    bool m_InstancedSinglePass = false;
};

// The implementation of devices without stereo: every operation does nothing.
class DefaultGfxDeviceImpl : public ISinglePassStereoImpl
{
public:
    void ApplyEyeRect(const RectInt&) override {}
    void SetEyeRectPair(const RectInt&, const RectInt&) override {}
    void ApplyEyeRect2(const RectInt&) override {}
    void BindEyeConstants(int, bool) override {}
    void RegisterConstantBlock(int, const char*, int, const void*) override {}
    void UploadBlock(int, const void*) override {}
    void UploadBlockMatrix(int, int, const Matrix4x4f&) override {}
    void UploadBlockVector(int, int, const Vector4f&) override {}

    // The one shared instance.
    static DefaultGfxDeviceImpl& Get();
};

// Per-eye matrices by kind, as the device's stereo matrix setters store them.
enum StereoMatrixSlot
{
    kStereoDeviceProjection = 0,  // the projection as adjusted by the device
    kStereoView = 1,              // kind 1
    kStereoCombined = 2,          // kind 3: device projection x view
    kStereoKind16 = 3,
    kStereoKind17 = 4,
    kStereoKind4 = 5,
    kStereoKind5 = 6,
    kStereoProjection = 7,  // kind 0, as set
    kStereoMatrixSlotCount = 8
};

class StereoSupport
{
public:
    enum
    {
        kBlockSize = 1088,
        kBlockCount = 2,
        kBothEyes = 2,  // the eye argument and active eye value meaning "no single eye"
        kProjectionOffset = 0,
        kViewOffset = 128,
        kInverseViewOffset = 256,
        kViewProjectionOffset = 384,
        kKind16Offset = 512,
        kKind17Offset = 640,
        kKind4Offset = 768,
        kKind5Offset = 896,
        kEyePositionOffset = 1024,
        kScaleOffsetOffset = 1056
    };

    // Zero blocks, matrices and rectangles; the default implementation; no device.
    StereoSupport();
    StereoSupport(const StereoSupport&) = delete;
    StereoSupport& operator=(const StereoSupport&) = delete;

    // A null implementation keeps the current one. Writes the eye scale and offset vectors,
    // registers both blocks, sets up the eye-index buffers on the device, leaves stereo mode
    // 0 and sets the device's stereo state to 3. The active eye becomes 2.
    void Setup(ISinglePassStereoImpl* implementation, GfxDevice* device);

    // While set, a matrix the device is given for no particular eye (kBothEyes) is each eye's
    // (screen-space drawing over a stereo picture).
    void SetBothEyesView(bool bothEyes) { m_BothEyesView = bothEyes; }
    bool GetBothEyesView() const { return m_BothEyesView; }

    // Stores the rectangle; unless bit 0 of skipFlags is set, applies it at once when the
    // device is in stereo mode 1 and eye is the active eye. Eyes other than 0 and 1 are ignored.
    void SetEyeRect(int eye, const RectInt& rect, int skipFlags);
    const RectInt& GetEyeRect(int eye) const { return m_EyeRect[eye == 1 ? 1 : 0]; }
    // Both eyes' rectangles from a viewport over a target targetWidth wide: in a double-wide
    // target (mode 1) the viewport's span over the whole target becomes each eye's over its
    // half; in the other modes both eyes share the viewport. Set as SetEyeRect sets them.
    void SetEyeRectsFromViewport(const RectInt& viewport, int targetWidth, int mode);
    // Stores the second rectangle set and applies the active eye's; with no single eye active
    // there is no rectangle to apply.
    void SetEyeRects2(const RectInt& left, const RectInt& right);
    const RectInt& GetEyeRect2(int eye) const { return m_EyeRect2[eye == 1 ? 1 : 0]; }

    int GetActiveEye() const { return m_ActiveEye; }
    // The device calls this only when the mode differs from its current one.
    void SetStereoMode(int mode);
    // Combined matrix of the eye (2: eye 0) from its device projection and view; unless
    // engineOnly, also recomputes and uploads the block's projection x view (block 0 for 2).
    void UpdateCombinedMatrix(int eye, bool engineOnly);

    Matrix4x4f& GetEyeMatrix(int eye, StereoMatrixSlot slot) { return m_EyeMatrices[eye == 1 ? 1 : 0][slot]; }
    const Matrix4x4f& GetEyeMatrix(int eye, StereoMatrixSlot slot) const { return m_EyeMatrices[eye == 1 ? 1 : 0][slot]; }
    // Block 0 or 1: kBlockSize bytes.
    uint8_t* GetBlock(int index) { return m_Blocks[index]; }
    const uint8_t* GetBlock(int index) const { return m_Blocks[index]; }
    Matrix4x4f GetBlockMatrix(int block, int byteOffset) const;
    void SetBlockMatrix(int block, int byteOffset, const Matrix4x4f& matrix);
    Vector4f GetBlockVector(int block, int byteOffset) const;
    void SetBlockVector(int block, int byteOffset, const Vector4f& vector);

    // Publishes the eye's stored matrix of a kind (0, 1, 4, 5, 16 or 17) into its block (the
    // non-stereo block for kBothEyes) and uploads it; kind 1 with its inverse and the
    // view-projection, kind 5 with the eye position.
    void PublishMatrix(int eye, int kind);
    // The device's own projection, view (with its inverse and the view-projection) or
    // view-projection into the non-stereo block, uploaded.
    void SetNonStereoProjection();
    void SetNonStereoViewMatrices();
    void SetNonStereoViewProjection();
    // After the device's projection was turned over (rendering into a flipped target): the
    // non-stereo projection and view-projection again and, in a stereo mode, each eye's
    // projection turned over in y with its view-projection, in the block and by kind.
    void FlipStereoProjections();
    // The stack of saved eye blocks: a pop restores the block and uploads it.
    void PushMatrices();
    void PopMatrices();

    // Around each draw of the back end. With a single eye targeted (the device's eye mask not 3)
    // in instanced or multiview mode, the other eye's projections are zeroed for the draw, so
    // its instance draws nothing; in mode 1 the current eye's rectangle is applied; the current
    // eye's constants are bound.
    void BeginStereoPass();
    void EndStereoPass();
    // Makes the other eye current: its rectangles and constants.
    void SwitchStereoEye();
    // Calls draw(instanced) by the device's stereo mode: in mode 1 once for each eye of the
    // eye mask (the current eye first, switching between them), or once when both eyes are
    // targeted and a rendering-extension plug-in claims the draw (it draws both eyes itself);
    // in mode 2 once instanced for both eyes, in modes 0 and 3 once; never in other modes.
    template <class Draw>
    void DrawStereo(Draw&& draw);

    ISinglePassStereoImpl* GetImplementation() const { return m_Implementation; }
    GfxDevice* GetDevice() const { return m_Device; }
    // Saved copies of the eye block and eye matrices, for the device's push and pop of stereo matrices.
    dynamic_array<uint8_t>& GetSavedBlocks() { return m_SavedBlocks; }

private:
    alignas(16) uint8_t m_Blocks[kBlockCount][kBlockSize];
    dynamic_array<uint8_t> m_SavedBlocks;
    RectInt m_EyeRect[2];
    RectInt m_EyeRect2[2];
    Matrix4x4f m_EyeMatrices[2][kStereoMatrixSlotCount];
    static constexpr size_t kSavedEntrySize = kBlockSize + sizeof(Matrix4x4f) * 2 * kStereoMatrixSlotCount;
    int32_t m_ActiveEye;
    ISinglePassStereoImpl* m_Implementation;
    GfxDevice* m_Device;
    bool m_BothEyesView;
    // Whether mode 2 draws both eyes' instances; cleared for a pass that targets the left eye alone.
    bool m_InstancedDraw;
    // The eye whose projections BeginStereoPass zeroed; -1 for none.
    int32_t m_ZeroedEye;

    int DeviceStereoMode() const;
    int DeviceEyeMask() const;
};

template <class Draw>
void StereoSupport::DrawStereo(Draw&& draw)
{
    switch (DeviceStereoMode())
    {
        case 0:
        case 3:
            draw(false);
            break;
        case 1:
        {
            const int mask = DeviceEyeMask();
            if (mask == 3 && RenderingExtDrawsBothEyes())
            {
                draw(false);
                break;
            }
            const int first = m_ActiveEye == 1 ? 1 : 0;
            for (int i = 0; i < 2; ++i)
            {
                const int eye = i == 0 ? first : 1 - first;
                if ((mask & (1 << eye)) == 0)
                    continue;
                if (eye != m_ActiveEye)
                    SwitchStereoEye();
                draw(false);
            }
            break;
        }
        case 2:
            draw(m_InstancedDraw);
            break;
        default:
            break;
    }
}
