#pragma once
// TrelmEngine.Networking.NetworkTransformVisualizer: a debugging aid beside a NetworkTransform. On
// a receiving side a visual object made from a prefab follows the received target position,
// velocity and rotation each fixed step; the owner, which drives the object, shows none. The
// lines joining the object to its target are drawn by OnRenderObject through the script GL
// class, which this build does not have yet: nothing is drawn. Main thread only.
#include "Scripts/Engine/Networking/Objects/NetworkScript.h"

namespace Tarnix
{
class Image;
}

namespace TrelmEngine
{
class GameObject;
class Material;

namespace Networking
{
class NetworkTransform;

class NetworkTransformVisualizer : public NetworkScript
{
    TARNIX_CLASS(NetworkTransformVisualizer, NetworkScript)
public:
    static constexpr const char* kLineShaderName = "Hidden/LineColours";

    GameObject* GetVisualPrefab() { return visualPrefab; }
    void SetVisualPrefab(GameObject* prefab);
    // Set-up on either side: the watched transform, the line material, the visual object.
    void OnServerStarted() override { SetUp(); }
    void OnClientStarted() override { SetUp(); }
    // The owner drives the object itself: its visual goes.
    void OnAuthorityGained() override;
    void OnDestroy();
    void FixedUpdate();
    static void CreateLineMaterial();

    GameObject* visualPrefab;
    NetworkTransform* watchedTransform;
    GameObject* visualObject;

    static inline Material* s_LineMaterial = nullptr;

private:
    void SetUp();
};

void RegisterNetworkTransformVisualizer(Tarnix::Image* image);
} // namespace Networking
} // namespace TrelmEngine
