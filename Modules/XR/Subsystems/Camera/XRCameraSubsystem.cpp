/*
 * Runs the camera subsystem from a table of plug-in functions that is usable from construction on,
 * first with defaults and later with a registered record. Starting puts UpdateFrame into the early
 * update hook and stopping takes it out. Each UpdateFrame gathers the parameters, calls GetFrame,
 * copies the marked values, brings the texture entries in line with the delivered descriptors and
 * raises the script event last. Both the plug-in call and the event can destroy the subsystem,
 * which decides what may be touched after them.
 */
#include "Modules/XR/Subsystems/Camera/XRCameraSubsystem.h"

#include "Modules/XR/XRFrameHooks.h"
#include "Modules/XR/XRScriptingClasses.h"
#include "Runtime/Rendering/Cameras/Camera.h"
#include "Runtime/Rendering/Cameras/ScreenManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <algorithm>
#include <cstring>

namespace
{
    // Not shown in any hierarchy, not saved, not unloaded with scenes.
    constexpr uint32_t kCameraTextureHideFlags = 61;
    // One value shared by the wrap mode, anisotropy level and filter mode setters in
    // CreateTexture.
    constexpr int kCameraTextureSampling = 1;

    int32_t DefaultGetFrame(XRSubsystemHandle, void*, const XRCameraParams*, XRCameraFrame*) { return kXRErrorCodeFailure; }
    int32_t DefaultCameraFunctionB(XRSubsystemHandle, void*, int32_t) { return kXRErrorCodeFailure; }
    // Stands in for an optional FunctionB that a valid record leaves out: it hands the value back,
    // whereas the default provider's function reports failure.
    int32_t KeepValue(XRSubsystemHandle, void*, int32_t value) { return value; }
    void DefaultFunctionC(XRSubsystemHandle, void*) {}

    void UpdateCameraFrameHook(const void* subsystem)
    {
        static_cast<XRCameraSubsystem*>(const_cast<void*>(subsystem))->UpdateFrame();
    }

    // Copies element k to element k with no transposition, so the plug-in's column-major order is
    // kept.
    Matrix4x4f MatrixOf(const float (&values)[16])
    {
        Matrix4x4f matrix;
        memcpy(matrix.m_Data, values, sizeof(matrix.m_Data));
        return matrix;
    }

    // Leaves the native texture out of the comparison, because a new one can be put under the
    // existing Texture2D without recreating it.
    bool SameShape(const XRCameraTextureDesc& a, const XRCameraTextureDesc& b)
    {
        return a.width == b.width && a.height == b.height && a.format == b.format;
    }
}

XRCameraSubsystem::XRCameraSubsystem()
    : textures(kMemVR)
{
    RestoreDefaultProvider();
    projectionMatrix.SetIdentity();
    displayMatrix.SetIdentity();
}

XRCameraSubsystem::~XRCameraSubsystem()
{
    // Tells an UpdateFrame that is still inside the plug-in's GetFrame that its object is gone.
    m_Watch.Fire();
    // The object may be freed without having been stopped; a hook left behind would call
    // UpdateFrame on freed memory. The pair of function and object must match the one registered
    // in OnStarted.
    if (XRFrameHooks* hooks = XRFrameHooks::GetIfCreated())
        hooks->onEarlyUpdateB.Unregister(&UpdateCameraFrameHook, this);
    DestroyAllTextures();
}

XRCameraSubsystem* XRCameraSubsystem::FromCameraHandle(XRSubsystemHandle handle)
{
    return handle != nullptr ? dynamic_cast<XRCameraSubsystem*>(XRSubsystem::FromHandle(handle)) : nullptr;
}

size_t XRCameraSubsystem::GetSubsystemClassEntry() const
{
    return XRScriptingClassSlot::kXRCameraSubsystem;
}

// Keeps the table free of null pointers, so UpdateFrame can call GetFrame unchecked. The default
// fails, and the frame then ends without changes.
void XRCameraSubsystem::RestoreDefaultProvider()
{
    provider = {nullptr, &DefaultGetFrame, &DefaultCameraFunctionB, &DefaultFunctionC};
}

int32_t XRCameraSubsystem::RegisterCameraProvider(const XRCameraProvider* record)
{
    // A null record leaves the current provider in place, unlike the incomplete record below,
    // which replaces it with the defaults.
    if (record == nullptr)
        return kXRErrorCodeInvalidArgument;
    if (record->GetFrame == nullptr || record->FunctionC == nullptr)
    {
        RestoreDefaultProvider();
        return kXRErrorCodeInvalidArgument;
    }
    // Copied, so the caller's record may be a temporary. What userData points to is not copied and
    // must live as long as the provider is in use.
    provider = *record;
    if (provider.FunctionB == nullptr)
        provider.FunctionB = &KeepValue;
    return kXRErrorCodeSuccess;
}

void XRCameraSubsystem::SetMaterial(Material* value)
{
    material = value;
}

void XRCameraSubsystem::SetCamera(Camera* value)
{
    camera = value;
}

Material* XRCameraSubsystem::GetMaterial() const
{
    return material;
}

Camera* XRCameraSubsystem::GetCamera() const
{
    return camera;
}

Texture2D* XRCameraSubsystem::GetTexture(size_t index) const
{
    // Goes through the instance ID instead of a stored pointer, so a texture destroyed elsewhere
    // comes back as null.
    return index < textures.size() ? dynamic_cast<Texture2D*>(Object::IDToPointer(textures[index].textureID)) : nullptr;
}

void XRCameraSubsystem::OnStarted()
{
    XRFrameHooks::Get().onEarlyUpdateB.Register(&UpdateCameraFrameHook, this);
}

void XRCameraSubsystem::OnStopping()
{
    if (XRFrameHooks* hooks = XRFrameHooks::GetIfCreated())
        hooks->onEarlyUpdateB.Unregister(&UpdateCameraFrameHook, this);
}

void XRCameraSubsystem::Shutdown()
{
    ShutdownProvider();
    // Empties the array as well, so the destructor's later call finds nothing left to destroy.
    DestroyAllTextures();
}

void XRCameraSubsystem::UpdateFrame()
{
    XRCameraParams params = {};
    if (Camera* target = camera)
    {
        params.nearClip = target->GetNear();
        params.farClip = target->GetFar();
    }
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        params.screenWidth = float(screen->GetWidth());
        params.screenHeight = float(screen->GetHeight());
        const int32_t orientation = screen->GetScreenOrientation();
        // Values outside 1 to 4 reach the plug-in as 0; an orientation of 5, for example, becomes
        // 0.
        params.screenOrientation = orientation >= 1 && orientation <= 4 ? orientation : 0;
    }
    XRCameraFrame frame;
    // A plug-in that succeeds without writing anything thereby marks no field and delivers no
    // textures.
    memset(&frame, 0, sizeof(frame));
    {
        // The plug-in may destroy the subsystem from inside.
        XRDestroyWatch watch(m_Watch);
        const int32_t code = provider.GetFrame(GetHandle(), provider.userData, &params, &frame);
        // After a destruction no member may be read, so this return must come before the
        // assignments below. A failed call also leaves the values, valid bits and textures of the
        // last good frame.
        if (watch.Destroyed() || code != kXRErrorCodeSuccess)
            return;
    }

    const TimeManager* time = GetTimeManagerPtr();
    lastFrame = time != nullptr ? time->GetFrameCount() : 0;
    // Cleared for each good frame, while the values themselves stay. The bits are translated one
    // by one because the two enums differ in order: the timestamp is bit 0 in properties but bit 4
    // here.
    validFields = 0;
    if ((frame.properties & kXRCameraFrameAverageBrightness) != 0)
    {
        averageBrightness = frame.averageBrightness;
        validFields |= kXRCameraValidAverageBrightness;
    }
    if ((frame.properties & kXRCameraFrameAverageColorTemperature) != 0)
    {
        averageColorTemperature = frame.averageColorTemperature;
        validFields |= kXRCameraValidAverageColorTemperature;
    }
    if ((frame.properties & kXRCameraFrameTimestamp) != 0)
    {
        timestamp = frame.timestamp;
        validFields |= kXRCameraValidTimestamp;
    }
    if ((frame.properties & kXRCameraFrameProjectionMatrix) != 0)
    {
        projectionMatrix = MatrixOf(frame.projectionMatrix);
        validFields |= kXRCameraValidProjectionMatrix;
        if (Camera* target = camera)
            target->SetProjectionMatrix(projectionMatrix);
    }
    if ((frame.properties & kXRCameraFrameDisplayMatrix) != 0)
    {
        displayMatrix = MatrixOf(frame.displayMatrix);
        validFields |= kXRCameraValidDisplayMatrix;
        if (Material* target = material)
        {
            FastPropertyName name;
            name.Init("_TrelmDisplayTransform");
            target->SetMatrix(name.index, displayMatrix);
        }
    }
    // The minimum is taken in 64 bits, before the narrowing to size_t; a count of 10 becomes 8.
    UpdateTextures(frame.textures, size_t(std::min<uint64_t>(frame.textureCount, XRCameraFrame::kMaxTextures)));
    // Stays last: a handler may destroy the subsystem, and no member is used after this call.
    if (ScriptingObjectPtr object = GetScriptObject())
        Invoke_XRCameraSubsystem_InvokeFrameReceivedEvent(object, nullptr);
}

void XRCameraSubsystem::UpdateTextures(const XRCameraTextureDesc* descs, size_t count)
{
    // A private copy, because the names need a forced terminator and the descriptors passed in are
    // const. Only the first count entries are filled and read.
    XRCameraTextureDesc incoming[XRCameraFrame::kMaxTextures];
    memcpy(incoming, descs, count * sizeof(XRCameraTextureDesc));
    for (size_t i = 0; i < count; ++i)
        incoming[i].propertyName[XRCameraTextureDesc::kPropertyNameCapacity - 1] = 0;

    // With 8 entries and 2 descriptors, kept is 2, entries 2 to 7 are destroyed and the array is
    // cut to 2. With no entries and 8 descriptors, kept is 0 and the last loop adds all 8.
    const size_t kept = std::min(textures.size(), count);
    for (size_t i = 0; i < kept; ++i)
    {
        TextureEntry& entry = textures[i];
        Texture2D* texture = GetTexture(i);
        if (texture != nullptr && SameShape(entry.desc, incoming[i]))
        {
            if (entry.desc.nativeTexture != incoming[i].nativeTexture && IsGfxDeviceValid())
                GetGfxDevice().RegisterNativeTexture(texture->GetTextureID(), reinterpret_cast<void*>(uintptr_t(incoming[i].nativeTexture)), 2);
            entry.desc.nativeTexture = incoming[i].nativeTexture;
            continue;
        }
        // The old texture must go first: CreateTexture overwrites the entry's ID, and the old
        // object could then no longer be found through it.
        DestroyTexture(entry);
        entry.desc = incoming[i];
        CreateTexture(entry);
    }
    for (size_t i = count; i < textures.size(); ++i)
        DestroyTexture(textures[i]);
    // Only ever shrinks here, so no uninitialized entry appears.
    if (textures.size() > count)
        textures.resize_uninitialized(count);
    for (size_t i = textures.size(); i < count; ++i)
    {
        textures.push_back(TextureEntry{0, incoming[i]});
        CreateTexture(textures.back());
    }
}

void XRCameraSubsystem::CreateTexture(TextureEntry& entry)
{
    // Stays 0 if no texture can be made. The entry is kept even so, which keeps positions equal to
    // the plug-in's and makes the next frame try again.
    entry.textureID = 0;
    Texture2D* texture = nullptr;
    // Only a native texture is wrapped: without one (or without a device to register it with)
    // the texture would take a CPU store of a size the plug-in chose.
    if (entry.desc.nativeTexture != 0 && IsGfxDeviceValid())
    {
        texture = CreateObjectFromCode<Texture2D>();
        texture->SetHideFlags(kCameraTextureHideFlags);
        if (!texture->InitTexture(int(entry.desc.width), int(entry.desc.height), GraphicsFormatToTextureFormat(uint32_t(entry.desc.format)), 0, 1, 1,
                                  reinterpret_cast<void*>(uintptr_t(entry.desc.nativeTexture))))
        {
            Object::DestroyObject(texture);
            texture = nullptr;
        }
    }
    if (texture != nullptr)
    {
        texture->SetWrapModeUVW(kCameraTextureSampling);
        texture->SetAnisoLevelInternal(kCameraTextureSampling);
        texture->SetFilterModeInternal(kCameraTextureSampling);
        entry.textureID = texture->GetInstanceID();
    }
    if (Material* target = material)
    {
        FastPropertyName name;
        name.Init(entry.desc.propertyName);
        // Runs with a null texture too, which clears whatever the property held before.
        target->SetTexture(name.index, texture);
    }
}

void XRCameraSubsystem::DestroyTexture(TextureEntry& entry)
{
    // An ID whose object is already gone yields null, so nothing is destroyed twice.
    if (Object* texture = Object::IDToPointer(entry.textureID))
        Object::DestroyObject(texture);
    entry.textureID = 0;
}

void XRCameraSubsystem::DestroyAllTextures()
{
    for (TextureEntry& entry : textures)
        DestroyTexture(entry);
    textures.clear_dealloc();
}
