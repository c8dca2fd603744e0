#pragma once
// TrelmEngine.SendMouseEvents: the pointer of the input API turned into mouse messages to scene
// objects. Once a frame the engine's PreUpdate calls DoSendMouseEvents, which finds for every
// camera what lies under the pointer in three channels (0 the legacy GUI layer, 1 3-D physics,
// 2 2-D physics; a later camera overwrites an earlier one's hit) and sends each channel's object
// this frame's messages. The immediate-mode GUI calls SetMouseMoved when it used the mouse: the
// next pass then tests nothing. Messages go with SendMessageOptions 1 and may destroy anything:
// an object or camera gone since it was hit gets no message. Main thread only.
#include "Platform/Tarnix/Object.h"

#include <cstdint>

namespace Tarnix
{
class Image;
class String;
template<class T>
class ArrayOf;
} // namespace Tarnix

namespace TrelmEngine
{
class Camera;
class GameObject;
struct Vector3;

class SendMouseEvents : public Tarnix::Object
{
    TARNIX_CLASS(SendMouseEvents, Tarnix::Object)
public:
    // The object hit and the camera it was hit through; a hit while both are alive.
    struct HitInfo
    {
        TARNIX_VALUE_TYPE(HitInfo)
        GameObject* target;
        Camera* camera;

        // The target's SendMessage with no value and options 1; a null target raises
        // NullReferenceException.
        void SendMessage(Tarnix::String* name);
        static bool op_Implicit(HitInfo exists);
        // The targets and the cameras compare equal (engine-object equality).
        static bool Compare(HitInfo lhs, HitInfo rhs);
    };

    static constexpr int32_t kChannelCount = 3;

    static void SetMouseMoved();
    // skipRTCameras not 0: cameras rendering into a texture take no part.
    static void DoSendMouseEvents(int32_t skipRTCameras);
    // The camera's GUI layer's element under the position: hit becomes (its game object, the
    // camera), or empty when there is none; a camera without a GUI layer leaves hit as it is.
    static void HitTestLegacyGUI(Camera* camera, Vector3 mousePosition, HitInfo& hit);
    // The channel's messages for this frame's hit: down, drag, up-as-button, up, exit, enter, over.
    static void SendEvents(int32_t i, HitInfo hit);

    static void InitializeType();

    static inline bool s_MouseUsed = false;
    static inline Tarnix::ArrayOf<HitInfo>* m_LastHit = nullptr;
    static inline Tarnix::ArrayOf<HitInfo>* m_MouseDownHit = nullptr;
    static inline Tarnix::ArrayOf<HitInfo>* m_CurrentHit = nullptr;
    static inline Tarnix::ArrayOf<Camera*>* m_Cameras = nullptr;
};

void RegisterSendMouseEvents(Tarnix::Image* coreModule);
} // namespace TrelmEngine
