#include "Scripts/Kits/Oxbel/text/UITooltip.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Engine/Core/Mathf.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"

#include <algorithm>
#include <cmath>

namespace Oxbel
{
using TE::Mathf;
using Tarnix::Collector;

namespace
{
float RoundEven(float value)
{
    return float(Mathf::RoundToInt(value));
}

TE::Vector3 Lerp3(TE::Vector3 a, TE::Vector3 b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
} // namespace

void UITooltip::Ctor()
{
    appearSpeed = 10.0f;
    scalingTransitions = true;
}

bool UITooltip::GetIsVisible()
{
    return IsLive(instance) && instance->target == 1.0f;
}

void UITooltip::Show(Tarnix::String* value)
{
    if (IsLive(instance))
        instance->SetText(value);
}

void UITooltip::Hide()
{
    if (!IsLive(instance))
        return;
    Collector::StoreReference(&instance->tooltip, static_cast<TE::GameObject*>(nullptr));
    instance->target = 0.0f;
}

void UITooltip::Awake()
{
    Collector::StoreReference(&instance, this);
}

void UITooltip::OnDestroy()
{
    if (instance == this)
        Collector::StoreReference(&instance, static_cast<UITooltip*>(nullptr));
}

void UITooltip::Start()
{
    Collector::StoreReference(&trans, GetTransform());
    Collector::StoreReference(&widgets, GetGameObject()->GetComponentsInChildren<UIWidget>());
    pos = trans->GetLocalPosition();
    if (!IsLive(uiCamera))
        Collector::StoreReference(&uiCamera, OxbelTools::FindCameraForLayer(GetGameObject()->GetLayer()));
    SetAlpha(0.0f);
}

void UITooltip::SetAlpha(float alpha)
{
    for (int32_t i = 0; widgets != nullptr && i < widgets->GetLength(); ++i)
    {
        UIWidget* widget = widgets->Data()[i];
        if (!IsLive(widget))
            continue;
        TE::Color c = widget->GetColor();
        c.a = alpha;
        widget->SetColor(c);
    }
}

void UITooltip::SetText(Tarnix::String* value)
{
    if (!IsLive(text) || value == nullptr || value->GetLength() == 0)
    {
        Collector::StoreReference(&tooltip, static_cast<TE::GameObject*>(nullptr));
        target = 0.0f;
        return;
    }
    target = 1.0f;
    Collector::StoreReference(&tooltip, UICamera::GetTooltipObject());
    text->SetText(value);
    const TE::Vector2 event = UICamera::GetLastEventPosition();
    pos = TE::Vector3{event.x, event.y, 0.0f};
    TE::Transform* textTransform = text->GetTransform();
    const TE::Vector2 printed = text->GetPrintedSize();
    const TE::Vector3 textScale = textTransform->GetLocalScale();
    const TE::Vector3 offset = textTransform->GetLocalPosition();
    size = TE::Vector3{printed.x * textScale.x, printed.y * textScale.y, 0.0f};
    if (IsLive(background))
    {
        const TE::Vector4 b = background->GetBorder();
        size.x += b.x + b.z + (offset.x - b.x) * 2.0f;
        size.y += b.y + b.w + (-offset.y - b.y) * 2.0f;
        background->SetWidth(Mathf::RoundToInt(size.x));
        background->SetHeight(Mathf::RoundToInt(size.y));
    }
    const TE::Vector2 screen = OxbelTools::GetScreenSize();
    if (IsLive(uiCamera) && IsLive(trans))
    {
        pos.x = screen.x > 0.0f ? std::clamp(pos.x / screen.x, 0.0f, 1.0f) : 0.0f;
        pos.y = screen.y > 0.0f ? std::clamp(pos.y / screen.y, 0.0f, 1.0f) : 0.0f;
        TE::Transform* parent = trans->GetParent();
        const float parentScale = IsLive(parent) ? parent->GetLossyScale().y : 1.0f;
        const float activeSize = uiCamera->GetOrthographicSize() / parentScale;
        const float ratio = screen.y * 0.5f / activeSize;
        const TE::Vector2 margin{ratio * size.x / screen.x, ratio * size.y / screen.y};
        // Hanging down and right of the pointer, kept on the screen.
        pos.x = std::min(pos.x, 1.0f - margin.x);
        pos.y = std::max(pos.y, margin.y);
        trans->SetPosition(uiCamera->ViewportToWorldPoint(pos));
        pos = trans->GetLocalPosition();
        pos.x = RoundEven(pos.x);
        pos.y = RoundEven(pos.y);
    }
    else
    {
        if (pos.x + size.x > screen.x)
            pos.x = screen.x - size.x;
        if (pos.y - size.y < 0.0f)
            pos.y = size.y;
        pos.x -= screen.x * 0.5f;
        pos.y -= screen.y * 0.5f;
    }
    if (IsLive(trans))
        trans->SetLocalPosition(pos);
    TE::GameObject* root = IsLive(tooltipRoot) ? tooltipRoot : text->GetGameObject();
    root->BroadcastMessage(Tarnix::String::New(kShownMessage), TE::SendMessageOptions::DontRequireReceiver);
}

void UITooltip::Update()
{
    if (tooltip != UICamera::GetTooltipObject())
    {
        Collector::StoreReference(&tooltip, static_cast<TE::GameObject*>(nullptr));
        target = 0.0f;
    }
    if (current == target)
        return;
    current = Mathf::Lerp(current, target, UnscaledClock::GetDeltaTime() * appearSpeed);
    // A speed that is no number snaps to the target rather than never arriving.
    if (std::isnan(current) || std::fabs(current - target) < 0.001f)
        current = target;
    SetAlpha(current * current);
    if (!IsLive(this) || !scalingTransitions || !IsLive(trans))
        return;
    const TE::Vector3 d{size.x * 0.25f, -size.y * 0.25f, size.z * 0.25f};
    trans->SetLocalPosition(Lerp3(TE::Vector3{pos.x - d.x, pos.y - d.y, pos.z - d.z}, pos, current));
    const float s = 1.5f - current * 0.5f;
    trans->SetLocalScale(TE::Vector3{s, s, s});
}

void RegisterUITooltip(Tarnix::Image* game)
{
    using namespace Tarnix;
    namespace RH = TE::RegistrationHelpers;
    using Self = UITooltip;
    constexpr uint16_t kRunTime = FieldAttributes::Family | FieldAttributes::NotSerialized;
    constexpr uint16_t kVirtual = MethodAttributes::Public | MethodAttributes::Virtual;
    ClassBuilder<Self>(game, "", "UITooltip")
        .StaticField("mInstance", &Self::instance, FieldAttributes::Family)
        .Field("uiCamera", &Self::uiCamera)
        .Field("text", &Self::text)
        .Field("tooltipRoot", &Self::tooltipRoot)
        .Field("background", &Self::background)
        .Field("appearSpeed", &Self::appearSpeed)
        .Field("scalingTransitions", &Self::scalingTransitions)
        .Field("mTooltip", &Self::tooltip, kRunTime)
        .Field("mTrans", &Self::trans, kRunTime)
        .Field("mTarget", &Self::target, kRunTime)
        .Field("mCurrent", &Self::current, kRunTime)
        .Field("mPos", &Self::pos, kRunTime)
        .Field("mSize", &Self::size, kRunTime)
        .Field("mWidgets", &Self::widgets, kRunTime)
        .Constructor<&Self::Ctor>()
        .Method("get_isVisible", &Self::GetIsVisible, RH::kAccessor)
        .Method("Show", &Self::Show)
        .Method("ShowText", &Self::ShowText)
        .MemberAttribute([] { return Tarnix::ObsoleteAttribute::New("Use UITooltip.Show instead"); })
        .Method("Hide", &Self::Hide)
        .Method("SetAlpha", &Self::SetAlpha, kVirtual)
        .Method("SetText", &Self::SetText, kVirtual)
        .Method("Awake", &Self::Awake, MethodAttributes::Family)
        .Method("OnDestroy", &Self::OnDestroy, MethodAttributes::Family)
        .Method("Start", &Self::Start, MethodAttributes::Family)
        .Method("Update", &Self::Update, MethodAttributes::Family);
}
} // namespace Oxbel
