/*
 * Fits a widget's rectangle around the widgets below a chosen transform, then refreshes what
 * depends on that rectangle. Start and OnEnable both lead into Execute, and the started flag keeps
 * an enable that comes before Start from fitting anything. Execute works in the space of the
 * object's parent and writes through the widget's own SetRect. The snapshot point is separate: it
 * holds default settings and tags its object. The registration at the end gives both classes to
 * the script runtime.
 */
#include "Scripts/Kits/Oxbel/layout/EnvelopContent.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/Bounds.h"
#include "Scripts/Engine/Core/Debug.h"
#include "Scripts/Engine/Core/Transform.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

namespace Oxbel
{
namespace
{
constexpr char kEnvelopsItself[] = "EnvelopContent: the target root is the object's own transform; it cannot enclose itself";
constexpr char kEnvelopsAncestor[] = "EnvelopContent: the object lies under its target root; it cannot enclose what holds it";
// Anchored rects look at their targets again.
constexpr char kAnchorsMessage[] = "UpdateAnchors";
} // namespace

void EnvelopContent::Start()
{
    // Set before the first fit, so a fit that stops early still lets later enables try again.
    started = true;
    Execute();
}

void EnvelopContent::OnEnable()
{
    if (started)
        Execute();
}

void EnvelopContent::Execute()
{
    TE::Transform* own = GetTransform();
    // A null target passes this test and the next, and ends quietly at the liveness test below.
    if (targetRoot == own)
    {
        TE::Debug::LogError(Tarnix::String::New(kEnvelopsItself), this);
        return;
    }
    if (IsLive(targetRoot) && own->IsChildOf(targetRoot))
    {
        TE::Debug::LogError(Tarnix::String::New(kEnvelopsAncestor), this);
        return;
    }
    auto* widget = GetGameObject()->GetComponent<UIWidget>();
    if (!IsLive(widget) || !IsLive(targetRoot))
        return;
    // ignoreDisabled is inverted here because the argument asks for inactive widgets to be
    // counted.
    const TE::Bounds b = OxbelMath::CalculateRelativeWidgetBounds(own->GetParent(), targetRoot, !ignoreDisabled, true);
    const TE::Vector3 min = b.GetMin(), max = b.GetMax();
    // Pads are added to coordinates, so a negative left or bottom pad enlarges the rectangle.
    // Content from x -50 to 150 with pads -10 and 10 gives -60 to 160, a width of 220.
    const float x0 = min.x + float(padLeft), y0 = min.y + float(padBottom);
    const float x1 = max.x + float(padRight), y1 = max.y + float(padTop);
    widget->SetRect(x0, y0, x1 - x0, y1 - y0);
    if (!IsLive(this))
        return;
    GetGameObject()->BroadcastMessage(Tarnix::String::New(kAnchorsMessage), TE::SendMessageOptions::DontRequireReceiver);
    // Receivers of the broadcast may destroy this object, so it is tested again before its
    // collider is touched.
    if (IsLive(this))
        OxbelTools::UpdateWidgetCollider(GetGameObject());
}

void UISnapshotPoint::Ctor()
{
    isOrthographic = true;
    nearClip = -100.0f;
    farClip = 100.0f;
    fieldOfView = 35;
    orthoSize = 30.0f;
}

void UISnapshotPoint::Start()
{
    TE::GameObject* object = GetGameObject();
    Tarnix::String* tag = object->GetTag();
    // A null tag counts as a different one.
    if (tag == nullptr || Tarnix::Utf8Of(tag) != kTag)
        object->SetTag(Tarnix::String::New(kTag));
}

void RegisterEnvelopContent(Tarnix::Image* game)
{
    using namespace Tarnix;
    // The flag is registered as mStarted and not serialized, so it is not saved with the object.
    ClassBuilder<EnvelopContent>(game, "", "EnvelopContent")
        .Field("targetRoot", &EnvelopContent::targetRoot)
        .Field("padLeft", &EnvelopContent::padLeft)
        .Field("padRight", &EnvelopContent::padRight)
        .Field("padBottom", &EnvelopContent::padBottom)
        .Field("padTop", &EnvelopContent::padTop)
        .Field("ignoreDisabled", &EnvelopContent::ignoreDisabled)
        .Field("mStarted", &EnvelopContent::started, FieldAttributes::Private | FieldAttributes::NotSerialized)
        .Constructor<&EnvelopContent::Ctor>()
        .Method("Start", &EnvelopContent::Start, MethodAttributes::Private)
        .Method("OnEnable", &EnvelopContent::OnEnable, MethodAttributes::Private)
        .Method("Execute", &EnvelopContent::Execute);
    ClassBuilder<UISnapshotPoint>(game, "", "UISnapshotPoint")
        .Field("isOrthographic", &UISnapshotPoint::isOrthographic)
        .Field("nearClip", &UISnapshotPoint::nearClip)
        .Field("farClip", &UISnapshotPoint::farClip)
        .Field("fieldOfView", &UISnapshotPoint::fieldOfView)
        .Field("orthoSize", &UISnapshotPoint::orthoSize)
        .Constructor<&UISnapshotPoint::Ctor>()
        .Method("Start", &UISnapshotPoint::Start, MethodAttributes::Private);
}
} // namespace Oxbel
