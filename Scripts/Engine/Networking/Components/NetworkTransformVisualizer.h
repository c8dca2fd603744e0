#pragma once
// TrelmEngine.Networking.NetworkTransformVisualizer: a debugging aid beside a NetworkTransform. On
// a receiving side a visual object made from a prefab follows the received target position,
// velocity and rotation each fixed step; the owner, which drives the object, shows none. Once a
// state record came, OnRenderObject draws with the shared line material a white line from the
// object to its target and, when the target rotation is not the identity, a yellow line along
// the object's right direction and a green one along the target rotation's. Main thread only.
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
    void OnRenderObject();
    void DrawRotationLines();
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
