/*
 * Registers the whole Oxbel kit with one script image, then installs the bindings that tie it to
 * the engine's physics, lights and fonts. The function runs straight through without a branch, and
 * the image is what the registrations share, so the order of the calls is the real content here. A
 * class has to be known before another names it as a parent, field or parameter type. Where
 * classes name each other, the work is split into a Declare pass for the classes and a Register
 * pass for their members.
 */
#include "Scripts/Kits/Oxbel/OxbelScripts.h"

#include "Scripts/Kits/Oxbel/assets/BitmapFont.h"
#include "Scripts/Kits/Oxbel/assets/DynamicFontCalls.h"
#include "Scripts/Kits/Oxbel/assets/FontSymbol.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelAtlas.h"
#include "Scripts/Kits/Oxbel/assets/IOxbelFont.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlas.h"
#include "Scripts/Kits/Oxbel/assets/UIAtlasAsset.h"
#include "Scripts/Kits/Oxbel/assets/UIFont.h"
#include "Scripts/Kits/Oxbel/assets/UIFontAsset.h"
#include "Scripts/Kits/Oxbel/assets/UISpriteData.h"
#include "Scripts/Kits/Oxbel/core/ByteReader.h"
#include "Scripts/Kits/Oxbel/core/EventDelegate.h"
#include "Scripts/Kits/Oxbel/core/OxbelList.h"
#include "Scripts/Kits/Oxbel/core/PhysicsCalls.h"
#include "Scripts/Kits/Oxbel/tweens/LightCalls.h"
#include "Scripts/Kits/Oxbel/tweens/ActiveAnimation.h"
#include "Scripts/Kits/Oxbel/tweens/WidgetDrivers.h"
#include "Scripts/Kits/Oxbel/core/UnscaledClock.h"
#include "Scripts/Kits/Oxbel/events/UICamera.h"
#include "Scripts/Kits/Oxbel/events/UICenterScrollViewOnChild.h"
#include "Scripts/Kits/Oxbel/events/UIDebug.h"
#include "Scripts/Kits/Oxbel/events/UIDragAndDropItem.h"
#include "Scripts/Kits/Oxbel/events/UIDragObject.h"
#include "Scripts/Kits/Oxbel/events/UIDragScrollView.h"
#include "Scripts/Kits/Oxbel/events/UIDraggableCamera.h"
#include "Scripts/Kits/Oxbel/events/UIEventListener.h"
#include "Scripts/Kits/Oxbel/events/PropertyBinding.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonColor.h"
#include "Scripts/Kits/Oxbel/interaction/UIButtonReactions.h"
#include "Scripts/Kits/Oxbel/interaction/UIColorPicker.h"
#include "Scripts/Kits/Oxbel/interaction/UIImageButton.h"
#include "Scripts/Kits/Oxbel/interaction/UIProgressBar.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollBar.h"
#include "Scripts/Kits/Oxbel/interaction/UIScrollView.h"
#include "Scripts/Kits/Oxbel/interaction/UISlider.h"
#include "Scripts/Kits/Oxbel/interaction/UISoundVolume.h"
#include "Scripts/Kits/Oxbel/layout/EnvelopContent.h"
#include "Scripts/Kits/Oxbel/layout/UIGrid.h"
#include "Scripts/Kits/Oxbel/layout/UITable.h"
#include "Scripts/Kits/Oxbel/layout/UIViewportCamera.h"
#include "Scripts/Kits/Oxbel/layout/UIWrapContent.h"
#include "Scripts/Kits/Oxbel/localisation/Localization.h"
#include "Scripts/Kits/Oxbel/interaction/UIControlSchemeSwitch.h"
#include "Scripts/Kits/Oxbel/interaction/UIInput.h"
#include "Scripts/Kits/Oxbel/interaction/UIKeyBinding.h"
#include "Scripts/Kits/Oxbel/interaction/UIKeyNavigation.h"
#include "Scripts/Kits/Oxbel/interaction/UIPopupList.h"
#include "Scripts/Kits/Oxbel/layout/UIStretch.h"
#include "Scripts/Kits/Oxbel/layout/UIAnchor.h"
#include "Scripts/Kits/Oxbel/interaction/UIToggle.h"
#include "Scripts/Kits/Oxbel/interaction/UISavedOption.h"
#include "Scripts/Kits/Oxbel/interaction/UIPlayTween.h"
#include "Scripts/Kits/Oxbel/interaction/UIPlaySound.h"
#include "Scripts/Kits/Oxbel/interaction/UIPlayAnimation.h"
#include "Scripts/Kits/Oxbel/localisation/UILanguageSelection.h"
#include "Scripts/Kits/Oxbel/localisation/UILocalize.h"
#include "Scripts/Kits/Oxbel/text/OxbelText.h"
#include "Scripts/Kits/Oxbel/text/UILabel.h"
#include "Scripts/Kits/Oxbel/text/TypewriterEffect.h"
#include "Scripts/Kits/Oxbel/text/UITextList.h"
#include "Scripts/Kits/Oxbel/text/UITooltip.h"
#include "Scripts/Kits/Oxbel/tools/OxbelMath.h"
#include "Scripts/Kits/Oxbel/tools/OxbelTools.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPanel.h"
#include "Scripts/Kits/Oxbel/tweens/SpringPosition.h"
#include "Scripts/Kits/Oxbel/tweens/TweenAlpha.h"
#include "Scripts/Kits/Oxbel/tweens/TweenFillTransform.h"
#include "Scripts/Kits/Oxbel/tweens/TweenLetters.h"
#include "Scripts/Kits/Oxbel/tweens/TweenMoreMembers.h"
#include "Scripts/Kits/Oxbel/tweens/TweenTransformMembers.h"
#include "Scripts/Kits/Oxbel/tweens/UITweener.h"
#include "Scripts/Kits/Oxbel/widgets/UIBasicSprite.h"
#include "Scripts/Kits/Oxbel/widgets/UIDrawCall.h"
#include "Scripts/Kits/Oxbel/widgets/UIGeometry.h"
#include "Scripts/Kits/Oxbel/widgets/UIPanel.h"
#include "Scripts/Kits/Oxbel/widgets/UIRectBase.h"
#include "Scripts/Kits/Oxbel/widgets/UIRoot.h"
#include "Scripts/Kits/Oxbel/widgets/UISprite.h"
#include "Scripts/Kits/Oxbel/widgets/UISpriteAnimation.h"
#include "Scripts/Kits/Oxbel/widgets/UISpriteCollection.h"
#include "Scripts/Kits/Oxbel/widgets/UITexture.h"
#include "Scripts/Kits/Oxbel/widgets/UITrelm2DSprite.h"
#include "Scripts/Kits/Oxbel/widgets/UIWidget.h"

// Place a new class after everything it derives from or mentions. A widget that holds an atlas,
// for example, belongs below the atlas registrations and not beside the widget base, because the
// atlases come later than the widget. If two classes mention each other, no single order works and
// they need the Declare and Register split used below.
void RegisterOxbelScripts(Tarnix::Image* game)
{
    // The list first: the other classes hold lists.
    Oxbel::RegisterOxbelList(game);
    Oxbel::RegisterUnscaledClock(game);
    Oxbel::RegisterEventDelegate(game);
    Oxbel::RegisterByteReader(game);
    // Widgets, panels and draw calls refer to one another: all four classes first, then their
    // members; the rect base before the widget and the panel that derive from it.
    Oxbel::RegisterUIGeometry(game);
    Oxbel::RegisterUIRoot(game);
    // First pass: only the classes become known here. The rect base leads because the widget and
    // the panel name it as their parent, while the draw call sits between them just to be known
    // before any members are added. Moving one of these four calls below the second pass would
    // leave the other classes' members with a type that is not yet there.
    Oxbel::DeclareUIRectBase(game);
    Oxbel::DeclareUIWidget(game);
    Oxbel::DeclareUIDrawCall(game);
    Oxbel::DeclareUIPanel(game);
    // Second pass, in the same order as the first. A widget member can already name the panel
    // here, although the panel's own members are added last.
    Oxbel::RegisterUIRectBase(game);
    Oxbel::RegisterUIWidget(game);
    Oxbel::RegisterUIDrawCall(game);
    Oxbel::RegisterUIPanel(game);
    // The tools and maths take and answer widgets and panels.
    Oxbel::RegisterOxbelTools(game);
    // The tools are registered in three parts: the general one above, this one for assets, and one
    // for sound much further down, after the play-sound component. Look in all three places when a
    // tools method seems to be absent.
    Oxbel::RegisterOxbelToolsAssets(game);
    Oxbel::RegisterOxbelMath(game);
    Oxbel::RegisterOxbelText(game);
    // Atlases and the widgets that draw from them, after the widget.
    Oxbel::RegisterUISpriteData(game);
    Oxbel::RegisterIOxbelAtlas(game);
    Oxbel::RegisterUIAtlas(game);
    Oxbel::RegisterUIAtlasAsset(game);
    // Fonts: their records, the interface, then the two classes that answer it.
    Oxbel::RegisterBitmapFont(game);
    Oxbel::RegisterFontSymbol(game);
    // The interface has to be in place before the font asset and the font, as both name it among
    // what they implement. The bitmap font and symbol records come earlier still.
    Oxbel::RegisterIOxbelFont(game);
    Oxbel::RegisterUIFontAsset(game);
    Oxbel::RegisterUIFont(game);
    Oxbel::RegisterUIBasicSprite(game);
    Oxbel::RegisterUISprite(game);
    Oxbel::RegisterUISpriteAnimation(game);
    Oxbel::RegisterUISpriteCollection(game);
    Oxbel::RegisterUITexture(game);
    Oxbel::RegisterUITrelm2DSprite(game);
    Oxbel::RegisterUILabel(game);
    Oxbel::RegisterSpringPanel(game);
    Oxbel::RegisterSpringPosition(game);
    Oxbel::RegisterUICamera(game);
    Oxbel::RegisterUIDebug(game);
    Oxbel::RegisterUITweener(game);
    Oxbel::RegisterTweenAlpha(game);
    Oxbel::RegisterTweenTransformMembers(game);
    Oxbel::RegisterTweenMoreMembers(game);
    Oxbel::RegisterTweenFillTransform(game);
    Oxbel::RegisterTweenLetters(game);
    // Has to stay above the toggle and the play-on-event components, which start these animations.
    Oxbel::RegisterActiveAnimation(game);
    Oxbel::RegisterWidgetDrivers(game);
    Oxbel::RegisterUIEventListener(game);
    Oxbel::RegisterUIButton(game);
    Oxbel::RegisterUIButtonReactions(game);
    Oxbel::RegisterUIImageButton(game);
    // Toggles and the play-on-event components start active animations.
    Oxbel::RegisterUIToggle(game);
    Oxbel::RegisterUIPlayAnimation(game);
    Oxbel::RegisterUIPlayTween(game);
    Oxbel::RegisterUIPlaySound(game);
    // The last of the three tools parts; by now the widgets, atlases, fonts and the play-sound
    // component are all registered.
    Oxbel::RegisterOxbelToolsSound(game);
    Oxbel::RegisterLocalization(game);
    // Bars: the progress bar, then the slider and the scroll bar that derive from it.
    Oxbel::RegisterUIProgressBar(game);
    Oxbel::RegisterUISlider(game);
    Oxbel::RegisterUIScrollBar(game);
    Oxbel::RegisterUISoundVolume(game);
    // The scroll view and its centring refer to each other: both classes first.
    Oxbel::DeclareUIScrollView(game);
    // Only the class is declared here, so that the scroll view's members on the next line can name
    // it. Its own members follow much later, after the wrap content, and that second call must not
    // be dropped as a duplicate: without it the class would be known but have no members.
    Oxbel::DeclareUICenterScrollViewOnChild(game);
    Oxbel::RegisterUIScrollView(game);
    Oxbel::RegisterUITextList(game);
    Oxbel::RegisterTypewriterEffect(game);
    Oxbel::RegisterUITooltip(game);
    Oxbel::RegisterUIColorPicker(game);
    Oxbel::RegisterEnvelopContent(game);
    Oxbel::RegisterUIViewportCamera(game);
    Oxbel::RegisterPropertyBinding(game);
    // Both passes of the scroll view are over at this point, so the classes from here on can rely
    // on its members as well as on its type.
    Oxbel::RegisterUIDragScrollView(game);
    Oxbel::RegisterUIGrid(game);
    Oxbel::RegisterUITable(game);
    Oxbel::RegisterUIWrapContent(game);
    // Second half of the centring class declared next to the scroll view. It can come this late
    // because the scroll view needed only the type.
    Oxbel::RegisterUICenterScrollViewOnChild(game);
    Oxbel::RegisterUIDragAndDropItem(game);
    Oxbel::RegisterUIDragObject(game);
    Oxbel::RegisterUIDraggableCamera(game);
    Oxbel::RegisterUIKeyNavigation(game);
    Oxbel::RegisterUIControlSchemeSwitch(game);
    Oxbel::RegisterUIInput(game);
    Oxbel::RegisterUIKeyBinding(game);
    Oxbel::RegisterUIPopupList(game);
    Oxbel::RegisterUISavedOption(game);
    Oxbel::RegisterUIAnchor(game);
    Oxbel::RegisterUIStretch(game);
    Oxbel::RegisterUILocalize(game);
    Oxbel::RegisterUILanguageSelection(game);
    // Widgets' 3-D boxes, bodies and rays over the engine's 3-D physics; labels' dynamic fonts
    // over the script Font.
    Oxbel::InstallPhysicsBinding();
    // Like the physics binding, this takes no image, so it adds no classes to the one passed in.
    // The bindings come after all the registrations, when every class of the kit is known.
    Oxbel::InstallLightBinding();
    // Unlike the two bindings before it, this one is given the image, since it works over the
    // script Font class.
    Oxbel::InstallDynamicFontBinding(game);
}
