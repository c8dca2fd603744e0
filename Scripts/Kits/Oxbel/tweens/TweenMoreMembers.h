#pragma once
// More tween members. TweenWidth and TweenHeight: a widget's size, open interpolation rounded
// (halves to even), the widget applying its minimum, the table above asked to reposition when
// updateTable is set ("Oxbel/Tween/Tween Width", "... Height"). TweenFieldOfView and
// TweenOrthographicSize: the object's camera, open interpolation. TweenRotation: the local
// rotation from Euler angles, each angle clamped or the two rotations slerped. TweenVolume: the
// object's audio source, enabled exactly while its volume is above 0.01 (none: an error, and the
// tweener disables itself). Main thread.
#include "Scripts/Engine/Core/Quaternion.h"
#include "Scripts/Kits/Oxbel/tweens/UITweener.h"

namespace TrelmEngine
{
class AudioSource;
class Camera;
} // namespace TrelmEngine

namespace Oxbel
{
class UIWidget;

class TweenWidth : public UITweener
{
    TARNIX_CLASS(TweenWidth, UITweener)
public:
    void Ctor();
    int32_t GetValue();
    void SetValue(int32_t value);
    void ApplyFactor(float f, bool isFinished) override;
    void CaptureFrom() override { from = GetValue(); }
    void CaptureTo() override { to = GetValue(); }
    static TweenWidth* Begin(UIWidget* widget, float duration, int32_t width);

    int32_t from;
    int32_t to;
    bool updateTable;
    UIWidget* widget;
    TE::MonoBehaviour* table;
};

class TweenHeight : public UITweener
{
    TARNIX_CLASS(TweenHeight, UITweener)
public:
    void Ctor();
    int32_t GetValue();
    void SetValue(int32_t value);
    void ApplyFactor(float f, bool isFinished) override;
    void CaptureFrom() override { from = GetValue(); }
    void CaptureTo() override { to = GetValue(); }
    static TweenHeight* Begin(UIWidget* widget, float duration, int32_t height);

    int32_t from;
    int32_t to;
    bool updateTable;
    UIWidget* widget;
    TE::MonoBehaviour* table;
};

class TweenFieldOfView : public UITweener
{
    TARNIX_CLASS(TweenFieldOfView, UITweener)
public:
    void Ctor();
    float GetValue();
    void SetValue(float value);
    void ApplyFactor(float f, bool isFinished) override;
    void CaptureFrom() override { from = GetValue(); }
    void CaptureTo() override { to = GetValue(); }
    static TweenFieldOfView* Begin(TE::GameObject* gameObject, float duration, float fieldOfView);

    float from;
    float to;
    TE::Camera* camera;
};

class TweenOrthographicSize : public UITweener
{
    TARNIX_CLASS(TweenOrthographicSize, UITweener)
public:
    void Ctor();
    float GetValue();
    void SetValue(float value);
    void ApplyFactor(float f, bool isFinished) override;
    void CaptureFrom() override { from = GetValue(); }
    void CaptureTo() override { to = GetValue(); }
    static TweenOrthographicSize* Begin(TE::GameObject* gameObject, float duration, float size);

    float from;
    float to;
    TE::Camera* camera;
};

class TweenRotation : public UITweener
{
    TARNIX_CLASS(TweenRotation, UITweener)
public:
    void Ctor() { UITweener::Ctor(); }
    TE::Quaternion GetValue();
    void SetValue(TE::Quaternion value);
    void ApplyFactor(float f, bool isFinished) override;
    void CaptureFrom() override { from = GetValue().GetEulerAngles(); }
    void CaptureTo() override { to = GetValue().GetEulerAngles(); }
    static TweenRotation* Begin(TE::GameObject* gameObject, float duration, TE::Quaternion rotation);

    TE::Vector3 from;
    TE::Vector3 to;
    bool useSlerp;
    TE::Transform* cachedTransform;
};

class TweenVolume : public UITweener
{
    TARNIX_CLASS(TweenVolume, UITweener)
public:
    void Ctor();
    TE::AudioSource* GetAudioSource();
    float GetValue();
    void SetValue(float value);
    void ApplyFactor(float f, bool isFinished) override;
    void CaptureFrom() override { from = GetValue(); }
    void CaptureTo() override { to = GetValue(); }
    // A target above 0 enables the source and starts it; a duration of 0 finishes at the first
    // update, with its finish notification.
    static TweenVolume* Begin(TE::GameObject* gameObject, float duration, float targetVolume);

    float from;
    float to;
    TE::AudioSource* audioSource;
};

void RegisterTweenMoreMembers(Tarnix::Image* game);
} // namespace Oxbel
