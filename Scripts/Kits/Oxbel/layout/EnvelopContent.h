#pragma once
// EnvelopContent ("Oxbel/Interaction/Envelop Content"): sizes the widget on its object to the
// widgets under another transform (in its parent's space) plus a signed pad per side, refits its
// collider and has its anchored widgets look again; at Start, on each later enable and on
// request. Main thread.
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Image;
}

namespace Oxbel
{
namespace TE = TrelmEngine;

class EnvelopContent : public TE::MonoBehaviour
{
    TARNIX_CLASS(EnvelopContent, TE::MonoBehaviour)
public:
    void Ctor() { ignoreDisabled = true; }

    void Start();
    void OnEnable();
    void Execute();

    TE::Transform* targetRoot;
    int32_t padLeft;
    int32_t padRight;
    int32_t padBottom;
    int32_t padTop;
    bool ignoreDisabled;
    bool started;
};

// The snapshot camera's settings for its object, which it tags "OxbelSnapshot" at Start
// ("Oxbel/Internal/Snapshot Point"); nothing else reads them.
class UISnapshotPoint : public TE::MonoBehaviour
{
    TARNIX_CLASS(UISnapshotPoint, TE::MonoBehaviour)
public:
    static constexpr char kTag[] = "OxbelSnapshot";

    void Ctor();
    void Start();

    bool isOrthographic;
    float nearClip;
    float farClip;
    int32_t fieldOfView;
    float orthoSize;
};

void RegisterEnvelopContent(Tarnix::Image* game);
} // namespace Oxbel
