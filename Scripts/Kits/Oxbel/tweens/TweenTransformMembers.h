#pragma once
// TweenScale: the local scale, open interpolation (an overshooting curve passes `to`), asking the
// table above to reposition when updateTable is set ("Oxbel/Tween/Tween Scale"). TweenPosition:
// the local or world position; an anchored rect outside world space moves by whole units through
// OxbelMath::MoveRect, its anchors following ("Oxbel/Tween/Tween Position"). Main thread.
#include "Scripts/Kits/Oxbel/tweens/UITweener.h"

namespace Oxbel
{
class UIRectBase;

class TweenScale : public UITweener
{
    TARNIX_CLASS(TweenScale, UITweener)
public:
    void Ctor();
    TE::Vector3 GetValue();
    void SetValue(TE::Vector3 value);
    void ApplyFactor(float f, bool isFinished) override;
    void CaptureFrom() override { from = GetValue(); }
    void CaptureTo() override { to = GetValue(); }
    void AssumeFrom() { SetValue(from); }
    void AssumeTo() { SetValue(to); }
    static TweenScale* Begin(TE::GameObject* gameObject, float duration, TE::Vector3 scale);

    TE::Vector3 from;
    TE::Vector3 to;
    bool updateTable;
    TE::Transform* cachedTransform;
    TE::MonoBehaviour* table;
};

class TweenPosition : public UITweener
{
    TARNIX_CLASS(TweenPosition, UITweener)
public:
    void Ctor() { UITweener::Ctor(); }
    void Awake();
    TE::Vector3 GetValue();
    void SetValue(TE::Vector3 value);
    void ApplyFactor(float f, bool isFinished) override;
    void CaptureFrom() override { from = GetValue(); }
    void CaptureTo() override { to = GetValue(); }
    void AssumeFrom() { SetValue(from); }
    void AssumeTo() { SetValue(to); }
    static TweenPosition* Begin(TE::GameObject* gameObject, float duration, TE::Vector3 position);
    static TweenPosition* Begin(TE::GameObject* gameObject, float duration, TE::Vector3 position, bool worldSpace);

    TE::Vector3 from;
    TE::Vector3 to;
    bool worldSpace;
    TE::Transform* cachedTransform;
    UIRectBase* rect;
};

// Asks the table above the object to reposition (once found); clears the flag when none is.
void RequestTableUpdate(TE::GameObject* gameObject, bool& updateTable, TE::MonoBehaviour*& table);
void RegisterTweenTransformMembers(Tarnix::Image* game);
} // namespace Oxbel
