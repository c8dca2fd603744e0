
/*
 * Registers the canvas UI's script classes with one image, through a single function that calls
 * each class's own registration. The order of the calls carries the dependencies: a type is
 * declared or registered before another registration that needs it. Where that cannot be met in
 * one step, a class is declared early and gets its members later.
 */
#include "Scripts/Engine/UI/AspectRatioFitter.h"
#include "Scripts/Engine/UI/BarDirection.h"
#include "Scripts/Engine/UI/BaseMeshEffect.h"
#include "Scripts/Engine/UI/Button.h"
#include "Scripts/Engine/UI/CanvasBehaviour.h"
#include "Scripts/Engine/UI/CanvasRebuildRegistry.h"
#include "Scripts/Engine/UI/CanvasScaler.h"
#include "Scripts/Engine/UI/CanvasUIGenerics.h"
#include "Scripts/Engine/UI/CanvasUIScripts.h"
#include "Scripts/Engine/UI/ClippingRegistry.h"
#include "Scripts/Engine/UI/ContentSizeFitter.h"
#include "Scripts/Engine/UI/Dropdown.h"
#include "Scripts/Engine/UI/EventData.h"
#include "Scripts/Engine/UI/EventRaycaster.h"
#include "Scripts/Engine/UI/EventReceivers.h"
#include "Scripts/Engine/UI/EventSystem.h"
#include "Scripts/Engine/UI/EventTrigger.h"
#include "Scripts/Engine/UI/FontTextureTracker.h"
#include "Scripts/Engine/UI/Graphic.h"
#include "Scripts/Engine/UI/GraphicInterfaces.h"
#include "Scripts/Engine/UI/GraphicRaycaster.h"
#include "Scripts/Engine/UI/GridLayoutGroup.h"
#include "Scripts/Engine/UI/Image.h"
#include "Scripts/Engine/UI/InputField.h"
#include "Scripts/Engine/UI/InputModule.h"
#include "Scripts/Engine/UI/InputSource.h"
#include "Scripts/Engine/UI/LayoutElement.h"
#include "Scripts/Engine/UI/LayoutGroup.h"
#include "Scripts/Engine/UI/LayoutInterfaces.h"
#include "Scripts/Engine/UI/LayoutRebuild.h"
#include "Scripts/Engine/UI/LinearLayoutGroup.h"
#include "Scripts/Engine/UI/Mask.h"
#include "Scripts/Engine/UI/MaskTargets.h"
#include "Scripts/Engine/UI/MaskedGraphic.h"
#include "Scripts/Engine/UI/PhysicsRaycastCache.h"
#include "Scripts/Engine/UI/PhysicsRaycasters.h"
#include "Scripts/Engine/UI/PointerModule.h"
#include "Scripts/Engine/UI/PositionAsUV1.h"
#include "Scripts/Engine/UI/RawImage.h"
#include "Scripts/Engine/UI/RaycastResult.h"
#include "Scripts/Engine/UI/RectMask2D.h"
#include "Scripts/Engine/UI/ScrollRect.h"
#include "Scripts/Engine/UI/Scrollbar.h"
#include "Scripts/Engine/UI/Selectable.h"
#include "Scripts/Engine/UI/SelectionColors.h"
#include "Scripts/Engine/UI/Shadow.h"
#include "Scripts/Engine/UI/Slider.h"
#include "Scripts/Engine/UI/StandaloneInputModule.h"
#include "Scripts/Engine/UI/StencilMaterialCache.h"
#include "Scripts/Engine/UI/Text.h"
#include "Scripts/Engine/UI/TextFontSettings.h"
#include "Scripts/Engine/UI/Toggle.h"
#include "Scripts/Engine/UI/TouchInputModule.h"
#include "Scripts/Engine/UI/TweenedColor.h"
#include "Scripts/Engine/UI/TweenedFloat.h"
#include "Scripts/Engine/UI/UiControlFactory.h"
#include "Scripts/Engine/UI/VertexHelper.h"

void RegisterCanvasUIScripts(Tarnix::Image* image)
{
    using namespace CanvasUI;
    // Sets the definition pointers that the generic getters return, ahead of every class
    // registered below.
    RegisterCanvasUIGenerics(image);
    // A base class comes before its derived ones; CanvasScaler, near the end, derives from this
    // one.
    RegisterCanvasBehaviour(image);
    // Classes the event data and results name, before their members.
    DeclareEventRaycaster(image);
    // Event system, raycaster and input module exist only as declarations from here until their
    // member calls below, after the event data is registered.
    DeclareEventSystem(image);
    DeclareInputModule(image);
    RegisterEventDataEnums(image);
    RegisterRaycastResult(image);
    RegisterInputSource(image);
    RegisterEventData(image);
    RegisterEventReceivers(image);
    // The three member calls take no image, as their classes were already declared in it. They
    // wait until the event data, raycast result and receivers are there to be named.
    RegisterEventRaycasterMembers();
    RegisterEventSystemMembers();
    RegisterInputModuleMembers();
    // Follows the input module's members and precedes the standalone and touch modules; keep that
    // sequence when adding another module.
    RegisterPointerModule(image);
    RegisterStandaloneInputModule(image);
    RegisterTouchInputModule(image);
    RegisterEventTrigger(image);
    RegisterPhysicsRaycastCache(image);
    RegisterPhysicsRaycasters(image);
    RegisterVertexHelper(image);
    // Brings in RebuildPhase and the element interface as well as the registry, ahead of the
    // layout and graphic classes.
    RegisterCanvasRebuildRegistry(image);
    RegisterClippingRegistry(image);
    RegisterLayoutInterfaces(image);
    RegisterLayoutRebuild(image);
    RegisterLayoutElement(image);
    // Placed before the linear and grid groups, the more specific layouts.
    RegisterLayoutGroup(image);
    RegisterLinearLayoutGroups(image);
    RegisterGridLayoutGroup(image);
    RegisterAspectRatioFitter(image);
    RegisterContentSizeFitter(image);
    RegisterGraphicInterfaces(image);
    RegisterTweenedColor(image);
    // Stands ahead of the masked graphic, image, raw image and text registrations.
    RegisterGraphic(image);
    RegisterBaseMeshEffect(image);
    RegisterTextFontSettings(image);
    RegisterFontTextureTracker(image);
    RegisterMaskTargets(image);
    RegisterStencilMaterialCache(image);
    RegisterMask(image);
    // The same split as for the event classes: the type exists by the time MaskedGraphic is
    // registered, and its members follow once MaskedGraphic is there. Joining the two calls would
    // take away one side of that.
    DeclareRectMask2D(image);
    RegisterMaskedGraphic(image);
    RegisterRectMask2DMembers(image);
    RegisterImage(image);
    RegisterRawImage(image);
    RegisterShadow(image);
    RegisterPositionAsUV1(image);
    RegisterTweenedFloat(image);
    RegisterSelectionColors(image);
    // Comes after the color and float tweens and the selection colors, and before the controls
    // from Button to InputField. A new control that builds on it belongs below this line.
    RegisterSelectable(image);
    RegisterButton(image);
    RegisterToggle(image);
    // Precedes the scrollbar and the slider.
    RegisterBarDirection(image);
    RegisterScrollbar(image);
    RegisterSlider(image);
    RegisterScrollRect(image);
    RegisterText(image);
    RegisterDropdown(image);
    RegisterInputField(image);
    RegisterGraphicRaycaster(image);
    RegisterCanvasScaler(image);
    // Kept last, when the controls above have been registered.
    RegisterUiControlFactory(image);
}
