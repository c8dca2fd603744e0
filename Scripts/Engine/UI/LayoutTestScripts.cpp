/*
 * Supplies scripted components for exercising the layout code, and registers them with the runtime
 * so that they are found and called like any other implementer. SizeSource offers settable sizes
 * through the size source interface, and the drivers stand in for groups and fitters. Calls are
 * logged as text in the list shared through ScriptKitTest::Recorded, where the order of entries
 * shows the order of the passes.
 */
#include "Scripts/Engine/UI/LayoutTestScripts.h"

#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/String.h"
#include "Scripts/Engine/Core/RegistrationHelpers.h"
#include "Scripts/Engine/UI/LayoutInterfaces.h"
#include "TestSupport/ScriptKits/ScriptKitTestSupport.h"

#include <string>

namespace CanvasUITest
{
namespace TE = TrelmEngine;

namespace
{
// Appends to the shared list without clearing it, so entries from different objects interleave in
// call order. An object named Box with the call fit-h gives "Box fit-h".
void RecordOf(TE::Object* object, const char* call)
{
    ScriptKitTest::Recorded().push_back(Tarnix::Utf8Of(object->GetName()) + " " + call);
}
} // namespace

// Negative means not set to LayoutQuery, so a fresh source contributes no size until a field is
// assigned. Zero would not do: it is a valid value and could win over a lower priority.
void SizeSource::Ctor()
{
    minWidth = preferredWidth = flexibleWidth = -1.0f;
    minHeight = preferredHeight = flexibleHeight = -1.0f;
}

void SizeSource::Record(const char* call)
{
    RecordOf(this, call);
}

// ApplyPass calls self drivers first, so on an object with both kinds this entry precedes anything
// its child driver does in the same pass.
void SelfDriver::ApplyLayoutHorizontal()
{
    RecordOf(this, "fit-h");
}

void SelfDriver::ApplyLayoutVertical()
{
    RecordOf(this, "fit-v");
}

void RegisterLayoutTestScripts(Tarnix::Image* game)
{
    using namespace Tarnix;
    using namespace CanvasUI;
    namespace RH = TE::RegistrationHelpers;
    using S = SizeSource;
    // The getters are registered under the names that the LayoutCalls operations use; a differing
    // name would leave the interface method without its implementation.
    ClassBuilder<S>(game, "CanvasUITests", "SizeSource")
        .Interface<ILayoutSizeSource>()
        .Field("minWidth", &S::minWidth)
        .Field("preferredWidth", &S::preferredWidth)
        .Field("flexibleWidth", &S::flexibleWidth)
        .Field("minHeight", &S::minHeight)
        .Field("preferredHeight", &S::preferredHeight)
        .Field("flexibleHeight", &S::flexibleHeight)
        .Field("priority", &S::priority)
        .Constructor<&S::Ctor>()
        .Method("CalculateInputHorizontal", &S::CalculateInputHorizontal, RH::kOverride)
        .Method("CalculateInputVertical", &S::CalculateInputVertical, RH::kOverride)
        .Method("get_minWidth", &S::GetMinWidth, RH::kOverride)
        .Method("get_preferredWidth", &S::GetPreferredWidth, RH::kOverride)
        .Method("get_flexibleWidth", &S::GetFlexibleWidth, RH::kOverride)
        .Method("get_minHeight", &S::GetMinHeight, RH::kOverride)
        .Method("get_preferredHeight", &S::GetPreferredHeight, RH::kOverride)
        .Method("get_flexibleHeight", &S::GetFlexibleHeight, RH::kOverride)
        .Method("get_priority", &S::GetPriority, RH::kOverride);
    // Both driver interfaces are listed: the apply operations address ILayoutDriver, while the
    // child interface is what MarkForLayout looks for when climbing.
    ClassBuilder<ChildDriver>(game, "CanvasUITests", "ChildDriver")
        .Interface<ILayoutDriver>()
        .Interface<ILayoutChildDriver>()
        .Method("ApplyLayoutHorizontal", &ChildDriver::ApplyLayoutHorizontal, RH::kOverride)
        .Method("ApplyLayoutVertical", &ChildDriver::ApplyLayoutVertical, RH::kOverride);
    ClassBuilder<SelfDriver>(game, "CanvasUITests", "SelfDriver")
        .Interface<ILayoutDriver>()
        .Interface<ILayoutSelfDriver>()
        .Method("ApplyLayoutHorizontal", &SelfDriver::ApplyLayoutHorizontal, RH::kOverride)
        .Method("ApplyLayoutVertical", &SelfDriver::ApplyLayoutVertical, RH::kOverride);
    // The registered name differs from the C++ method: a call to CalculateInputHorizontal on this
    // class runs ChangeSpacing, which places the change inside the horizontal sizing pass.
    ClassBuilder<SpacingChanger>(game, "CanvasUITests", "SpacingChanger")
        .Field("group", &SpacingChanger::group)
        .Method("CalculateInputHorizontal", &SpacingChanger::ChangeSpacing, RH::kOverride);
}
} // namespace CanvasUITest
