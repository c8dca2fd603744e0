#pragma once
// The camera kind ("cameras" in a manifest). While running, each frame (XR onEarlyUpdateB) the
// plug-in's GetFrame delivers the device camera's image as native textures with light
// estimates, matrices and a timestamp: the subsystem keeps what the frame marks valid, wraps
// the textures in Texture2D objects (kept while size and format stay, only their native texture
// changed), binds them and the display matrix to its material, hands the projection to its
// camera, and raises the script event FrameReceived. Main thread.

#include "Modules/XR/Subsystems/Camera/XRCameraInterface.h"
#include "Modules/XR/XRDestroyWatch.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class Camera;
class Material;
class Texture2D;

class XRCameraSubsystemDescriptor final : public XRSubsystemDescriptor
{
public:
    static const char* GetTypeString() { return "XRCameraSubsystemDescriptor"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferCommon(transfer);
        transfer.Transfer(providesAverageBrightness, "providesAverageBrightness");
        transfer.Transfer(providesAverageColorTemperature, "providesAverageColorTemperature");
        transfer.Transfer(providesProjectionMatrix, "providesProjectionMatrix");
        transfer.Transfer(providesDisplayMatrix, "providesDisplayMatrix");
        transfer.Transfer(providesTimestamp, "providesTimestamp");
    }

    XRSubsystem* CreateSubsystem() override;
    XRJsonObject* ParseManifest(const char* text) override;
    size_t GetDescriptorClassEntry() const override;
    void RegisterPluginInterface() override;
    const char* GetManifestKey() const override { return "cameras"; }

    bool providesAverageBrightness = false;
    bool providesAverageColorTemperature = false;
    bool providesProjectionMatrix = false;
    bool providesDisplayMatrix = false;
    bool providesTimestamp = false;
};

// Bits of XRCameraSubsystem::validFields.
enum : uint32_t
{
    kXRCameraValidAverageBrightness = 1 << 0,
    kXRCameraValidAverageColorTemperature = 1 << 1,
    kXRCameraValidProjectionMatrix = 1 << 2,
    kXRCameraValidDisplayMatrix = 1 << 3,
    kXRCameraValidTimestamp = 1 << 4,
};

class XRCameraSubsystem final : public XRSubsystem
{
public:
    // One wrapped texture: its Texture2D (0 when creation failed) and the descriptor it has.
    struct TextureEntry
    {
        int32_t textureID;
        XRCameraTextureDesc desc;
    };

    XRCameraSubsystem();
    // Frees the textures left (a manager that frees it without a shutdown).
    ~XRCameraSubsystem() override;

    void Shutdown() override;
    size_t GetSubsystemClassEntry() const override;

    // Interface entry 1.
    int32_t RegisterCameraProvider(const XRCameraProvider* provider);
    // The handle's camera subsystem, or null for a null handle or another kind's.
    static XRCameraSubsystem* FromCameraHandle(XRSubsystemHandle handle);

    // What receives the frames: the textures and display matrix go to the material, the
    // projection to the camera. Textures made before a material is set are bound from the next
    // frame that recreates them.
    void SetMaterial(Material* value);
    void SetCamera(Camera* value);
    Material* GetMaterial() const;
    Camera* GetCamera() const;

    // One frame's work (registered in onEarlyUpdateB while running).
    void UpdateFrame();

    int32_t GetLastFrame() const { return lastFrame; }
    uint32_t GetValidFields() const { return validFields; }
    float GetAverageBrightness() const { return averageBrightness; }
    float GetAverageColorTemperature() const { return averageColorTemperature; }
    const Matrix4x4f& GetProjectionMatrix() const { return projectionMatrix; }
    const Matrix4x4f& GetDisplayMatrix() const { return displayMatrix; }
    int64_t GetTimestamp() const { return timestamp; }
    size_t GetTextureCount() const { return textures.size(); }
    // Texture i, null when it was not made or is gone.
    Texture2D* GetTexture(size_t index) const;
    const XRCameraTextureDesc& GetTextureDesc(size_t index) const { return textures[index].desc; }

protected:
    void OnStarted() override;
    void OnStopping() override;

private:
    void RestoreDefaultProvider();
    void UpdateTextures(const XRCameraTextureDesc* descs, size_t count);
    void CreateTexture(TextureEntry& entry);
    void DestroyTexture(TextureEntry& entry);
    void DestroyAllTextures();

    PPtr<Material> material;
    PPtr<Camera> camera;
    XRCameraProvider provider;
    int32_t lastFrame = 0;
    float averageBrightness = 0;
    float averageColorTemperature = 0;
    Matrix4x4f projectionMatrix;
    Matrix4x4f displayMatrix;
    int64_t timestamp = 0;
    uint32_t validFields = 0;
    dynamic_array<TextureEntry> textures;
    XRDestroyWatch::Slot m_Watch;
};

// Registers the camera kind with the subsystem manager.
void RegisterXRCameraKind();
