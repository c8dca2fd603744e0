#pragma once
// OxbelTools: the kit's static helpers. Here: the captions of key codes, both ways, and the keys
// the event camera scans when any key goes down (OxbelToolsKeys.cpp); the screen size, a
// camera's side midpoints and corners at a depth, and rounded vectors (OxbelToolsScreen.cpp);
// children, hierarchy paths and layers, type names, activation and destruction that takes objects
// out of the hierarchy at once (OxbelToolsHierarchy.cpp); keeping widget trees on the screen and
// snapping them to whole units (OxbelToolsScreen.cpp); widgets' trigger boxes fitted to what they
// draw (OxbelToolsColliders.cpp). Main thread.
//
// Names other callers know these by: GetHierarchy (GetHierarchyPath), CheckIfRelated
// (AreRelated), SpringDampen (OxbelMath.DampenVelocity), SpringLerp (OxbelMath.SpringTowards,
// SpringFactor), AdjustByDpi (OxbelMath.ScaleHeightByDpi); on the widgets and panels:
// OnParentChanged (ParentHasChanged), leftAnchor... with absolute (anchorLeft... with offset),
// SetHorizontal/SetVertical (SetOffsetForX/SetOffsetForY), globalDepth (raycastDepth), drawArea
// (drawRegion), drawnRect (drawingDimensions), the widget's SnapToPixels (MakePixelPerfect),
// keepColliderFitted (autoResizeBoxCollider), UIPanel.Find (FindFor), ConstrainTargetToBounds
// (ConstrainTarget), pixelAdjustment (UIRoot.unitsPerPixel), Broadcast (BroadcastToRoots),
// UpdateScale (ApplyScale), scalingStyle (scaling), the active height (uiHeight), ignoreTimeScale
// (SpringPosition.useUnscaledTime), GetOrAddComponent (AddMissingComponent), FindInParentsOf
// (FindInParents of a transform), GetOrCreateOverlayWidget (GetSharedWidget). Code uses the
// second names.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Dictionary.h"
#include "Scripts/Engine/Core/Color.h"
#include "Scripts/Engine/Core/VectorTypes.h"
#include "Scripts/Kits/Oxbel/tools/WidgetCallback.h"

namespace Tarnix
{
class Class;
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
class AudioClip;
class AudioListener;
class AudioSource;
class Behaviour;
class BoxCollider2D;
class Camera;
class Component;
class GameObject;
class Object;
class Transform;
struct Bounds;
} // namespace TrelmEngine

namespace Oxbel
{
class UIPanel;
class UISprite;
class UIWidget;

class OxbelTools : public Tarnix::Object
{
    TARNIX_CLASS(OxbelTools, Tarnix::Object)
public:
    // Colours, the clipboard, the kit's files and atlas users (OxbelToolsAssets.cpp).
    // r, g, b times alpha unless alpha is exactly 1.
    static TrelmEngine::Color ApplyPMA(TrelmEngine::Color color);
    // In linear colour space every channel (alpha too) converted; unchanged in gamma space.
    static TrelmEngine::Color GammaToLinear(TrelmEngine::Color color);
    static TrelmEngine::Color LinearToGamma(TrelmEngine::Color color);
    static Tarnix::String* GetClipboard();
    static void SetClipboard(Tarnix::String* text);
    // A file of the persistent data folder by a plain name (no separator, not "..", not
    // absolute: such a name is refused with an error, false and none). No bytes delete it.
    static bool SaveFile(Tarnix::String* fileName, Tarnix::ArrayOf<uint8_t>* bytes);
    static Tarnix::ArrayOf<uint8_t>* LoadFile(Tarnix::String* fileName);
    // Every active sprite drawing from `before` draws from `after`, then every font of it.
    static void ReplaceAtlas(TrelmEngine::Object* before, TrelmEngine::Object* after);
    // Both atlases (or both fonts) exist and are one, or one references the other; two dynamic
    // fonts also when their engine fonts' first names are equal.
    static bool AreRelated(TrelmEngine::Object* a, TrelmEngine::Object* b);
    // Older names of OxbelText's colour text and markup removal.
    static Tarnix::String* EncodeColorText(TrelmEngine::Color color);
    static TrelmEngine::Color ParseColorText(Tarnix::String* text, int32_t offset);
    static Tarnix::String* StripSymbolsText(Tarnix::String* text);
    // The project's colour space once read (-1 before).
    static inline int32_t colorSpace = -1;

    // The key's caption ("/" for the slash key, a backslash for the backslash key); none for a
    // code without one.
    static Tarnix::String* GetKeyCaption(int32_t keyCode);
    // The code whose caption is exactly the text (ordinal, case-sensitive); the pause and colon
    // keys answer to second captions of their own. 0 for none, an empty text or no match.
    static int32_t KeyCodeFromCaption(Tarnix::String* caption);

    static TrelmEngine::Vector2 GetScreenSize();
    // The camera's left, top, right and bottom side midpoints at the depth (the middle of its
    // clip range when not given), in world space or the reference transform's. An orthographic
    // camera's sides shift by one pixel's worth where the screen's width or height is odd.
    // Answers the one shared array, which the next GetSides or GetWorldCorners overwrites.
    static Tarnix::ArrayOf<TrelmEngine::Vector3>* GetSides(TrelmEngine::Camera* camera);
    static Tarnix::ArrayOf<TrelmEngine::Vector3>* GetSides(TrelmEngine::Camera* camera, float depth);
    static Tarnix::ArrayOf<TrelmEngine::Vector3>* GetSides(TrelmEngine::Camera* camera, TrelmEngine::Transform* relativeTo);
    static Tarnix::ArrayOf<TrelmEngine::Vector3>* GetSides(TrelmEngine::Camera* camera, float depth, TrelmEngine::Transform* relativeTo);
    // The bottom-left, top-left, top-right and bottom-right corners, likewise.
    static Tarnix::ArrayOf<TrelmEngine::Vector3>* GetWorldCorners(TrelmEngine::Camera* camera);
    static Tarnix::ArrayOf<TrelmEngine::Vector3>* GetWorldCorners(TrelmEngine::Camera* camera, float depth);
    static Tarnix::ArrayOf<TrelmEngine::Vector3>* GetWorldCorners(TrelmEngine::Camera* camera, TrelmEngine::Transform* relativeTo);
    static Tarnix::ArrayOf<TrelmEngine::Vector3>* GetWorldCorners(TrelmEngine::Camera* camera, float depth,
                                                                   TrelmEngine::Transform* relativeTo);
    // Each component rounded, halves to even.
    static TrelmEngine::Vector3 RoundVector(TrelmEngine::Vector3 value);
    // Moves the transform (by screen pixels, as local units) so that its widgets' bounds lie on
    // the screen; content larger than the screen goes to the left and bottom edges.
    static void FitOnScreen(TrelmEngine::Camera* camera, TrelmEngine::Transform* transform, bool considerInactive, bool considerChildren);
    // Places a popup at the screen point (pixels) so that its right and bottom edges stay on the
    // screen: through the camera's viewport (the transform needs a parent, whose scale it
    // reads), or without a camera in pixels about the screen's centre. The content's bounds in
    // the transform's space go to `bounds`.
    static void PlaceOnScreen(TrelmEngine::Camera* camera, TrelmEngine::Transform* transform, float x, float y, float z);
    static void PlaceOnScreen(TrelmEngine::Camera* camera, TrelmEngine::Transform* transform, TrelmEngine::Transform* content, bool considerInactive, float x,
                              float y, float z);
    static void PlaceOnScreen(TrelmEngine::Camera* camera, TrelmEngine::Transform* transform, TrelmEngine::Transform* content, TrelmEngine::Bounds& bounds,
                              bool considerInactive, float x, float y, float z);
    // Through the tree: widgets make themselves pixel perfect, and every transform not placed by
    // its own component (a UIRoot's, a SpringPosition's) gets its position and scale rounded.
    static void SnapToPixels(TrelmEngine::Transform* transform);

    // A fitted trigger box for a widget object: its 3-D box (through the physics seam) or 2-D box
    // refitted when it has one, nothing when it has another 3-D collider, else a new 2-D box
    // under an event camera that tests 2-D points, a 3-D one otherwise (the widget then keeps it
    // fitted). Without a widget the box covers the widgets below, at zero depth.
    static void AddWidgetCollider(TrelmEngine::GameObject* gameObject) { AddWidgetCollider(gameObject, false); }
    static void AddWidgetCollider(TrelmEngine::GameObject* gameObject, bool considerInactive);
    // Refits the object's 3-D box, else its 2-D box; nothing without either.
    static void UpdateWidgetCollider(TrelmEngine::GameObject* gameObject) { UpdateWidgetCollider(gameObject, false); }
    static void UpdateWidgetCollider(TrelmEngine::GameObject* gameObject, bool considerInactive);
    // The box to its object's widget (or the widgets below): the 3-D box written every time, the
    // 2-D one only when it changes (from bounds every time).
    static void UpdateWidgetCollider(TrelmEngine::Component* box3D, bool considerInactive);
    static void UpdateWidgetCollider(TrelmEngine::BoxCollider2D* box, bool considerInactive);
    // The box of the widget's object (3-D first) to the widget, written only when it changes.
    static void UpdateWidgetCollider(UIWidget* widget);
    static void UpdateWidgetCollider(UIWidget* widget, TrelmEngine::Component* box3D);
    static void UpdateWidgetCollider(UIWidget* widget, TrelmEngine::BoxCollider2D* box);

    // A new empty child at the parent's origin (none: a parentless object); layer -1 copies the
    // parent's, 0..31 is applied, anything else leaves the default. The flag has no effect.
    static TrelmEngine::GameObject* AddChild(TrelmEngine::GameObject* parent);
    static TrelmEngine::GameObject* AddChild(TrelmEngine::GameObject* parent, bool undo);
    static TrelmEngine::GameObject* AddChild(TrelmEngine::GameObject* parent, int32_t layer);
    static TrelmEngine::GameObject* AddChild(TrelmEngine::GameObject* parent, bool undo, int32_t layer);
    // An active instance of the prefab under the parent, at its origin, named as the prefab.
    static TrelmEngine::GameObject* AddChild(TrelmEngine::GameObject* parent, TrelmEngine::GameObject* prefab);
    static TrelmEngine::GameObject* AddChild(TrelmEngine::GameObject* parent, TrelmEngine::GameObject* prefab, int32_t layer);
    // A new child named after the class (GetTypeName's rules, cached by class) with a new
    // component of it, which is returned.
    static TrelmEngine::Component* AddChild(TrelmEngine::GameObject* parent, Tarnix::Class* klass, bool undo);
    template<class T>
    static T* AddChild(TrelmEngine::GameObject* parent, bool undo = false)
    {
        return static_cast<T*>(AddChild(parent, T::StaticClass(), undo));
    }
    // A class's display name: its full name without a leading "UI", else without a leading
    // "TrelmEngine."; the one AddChild names children with, made once per class.
    static Tarnix::String* GetClassTypeName(Tarnix::Class* klass);
    template<class T>
    static Tarnix::String* GetTypeName()
    {
        return GetClassTypeName(T::StaticClass());
    }
    // Every loaded, active object of the class, in an array of it.
    static Tarnix::Array* FindActive(Tarnix::Class* klass);
    template<class T>
    static Tarnix::ArrayOf<T*>* FindActive()
    {
        return static_cast<Tarnix::ArrayOf<T*>*>(FindActive(T::StaticClass()));
    }
    // The same under a transform, its name and layer as they come.
    static TrelmEngine::GameObject* AddChild(TrelmEngine::Transform* parent, TrelmEngine::GameObject* prefab);

    static bool IsChild(TrelmEngine::Transform* parent, TrelmEngine::Transform* child);
    // The first component of the class on the object or, going up, its parents; none for none.
    static TrelmEngine::Component* FindInParents(TrelmEngine::Transform* transform, Tarnix::Class* klass);
    template<class T>
    static T* FindInParents(TrelmEngine::Transform* transform)
    {
        return static_cast<T*>(FindInParents(transform, T::StaticClass()));
    }
    template<class T>
    static T* FindInParentsOf(TrelmEngine::Transform* transform)
    {
        return FindInParents<T>(transform);
    }
    // The same from a game object; none for a missing or destroyed one.
    static TrelmEngine::Component* FindInParents(TrelmEngine::GameObject* gameObject, Tarnix::Class* klass);
    template<class T>
    static T* FindInParents(TrelmEngine::GameObject* gameObject)
    {
        return static_cast<T*>(FindInParents(gameObject, T::StaticClass()));
    }
    // The camera that draws the layer (mod 32): an event camera's (enabled or not) in the event
    // cameras' order, else the main camera when its culling mask holds it, else the first
    // enabled camera that does; none without one.
    static TrelmEngine::Camera* FindCameraForLayer(int32_t layer);
    static TrelmEngine::GameObject* GetHierarchyRoot(TrelmEngine::GameObject* gameObject);
    // "A\B\C" from the topmost ancestor down; "" for none.
    static Tarnix::String* GetHierarchyPath(TrelmEngine::GameObject* gameObject);
    static void SetLayer(TrelmEngine::GameObject* gameObject, int32_t layer);
    static void SetChildLayer(TrelmEngine::Transform* transform, int32_t layer);
    // The type's full name without a leading "UI", else without a leading "TrelmEngine.".
    static Tarnix::String* GetTypeName(Tarnix::Object* object);
    // The type's name after its last "/" (nested classes), then "/" and the member when given.
    static Tarnix::String* GetTypeLabel(Tarnix::Object* object, Tarnix::String* memberName);
    // min..max, both included.
    static int32_t RandomRange(int32_t min, int32_t max);
    // Callers call these after they change an object; nothing listens in the player.
    static void NotifyChanged(TrelmEngine::Object*, Tarnix::String*) {}
    static void NotifyChanged(TrelmEngine::Object*) {}
    static void NotifyObject(TrelmEngine::Object*, bool) {}

    static bool GetActive(TrelmEngine::Behaviour* behaviour);
    static bool IsActive(TrelmEngine::Behaviour* behaviour) { return GetActive(behaviour); }
    static bool GetActiveObject(TrelmEngine::GameObject* gameObject);
    static void SetActiveSelf(TrelmEngine::GameObject* gameObject, bool state);
    static void Activate(TrelmEngine::Transform* transform) { Activate(transform, false); }
    // In compatibility mode, children none of which is active by itself are activated too.
    static void Activate(TrelmEngine::Transform* transform, bool compatibilityMode);
    static void Deactivate(TrelmEngine::Transform* transform);
    static void SetActiveChildren(TrelmEngine::GameObject* gameObject, bool state);
    // Activation (compatibility mode by default) after which every widget below finds its panel.
    static void SetActive(TrelmEngine::GameObject* gameObject, bool state) { SetActive(gameObject, state, true); }
    static void SetActive(TrelmEngine::GameObject* gameObject, bool state, bool compatibilityMode);
    static void CreatePanelsBelow(TrelmEngine::Transform* transform);
    // ParentHasChanged on every rect on the object and its active descendants.
    static void MarkParentAsChanged(TrelmEngine::GameObject* gameObject);
    // Brings a tree made in code up to date at once: widgets' and panels' Start, their Update,
    // then the panels' LateUpdate, each through the tree in child order.
    static void RunNamedMethods(TrelmEngine::GameObject* gameObject);
    // The object's component of the class (the first), added when it has none.
    static TrelmEngine::Component* AddMissingComponent(TrelmEngine::GameObject* gameObject, Tarnix::Class* klass);
    template<class T>
    static T* AddMissingComponent(TrelmEngine::GameObject* gameObject)
    {
        return static_cast<T*>(AddMissingComponent(gameObject, T::StaticClass()));
    }
    template<class T>
    static T* GetOrAddComponent(TrelmEngine::GameObject* gameObject)
    {
        return AddMissingComponent<T>(gameObject);
    }

    // Out of the hierarchy and inactive at once, freed at the end of the frame (while playing).
    static void Destroy(TrelmEngine::Object* object);
    static void DestroyChildren(TrelmEngine::Transform* transform);
    static void DestroyDeferred(TrelmEngine::Object* object);
    // The message to every active game object, no receiver required.
    static void Broadcast(Tarnix::String* message) { Broadcast(message, nullptr); }
    static void Broadcast(Tarnix::String* message, Tarnix::Object* parameter);

    // Depths (OxbelToolsDepths.cpp). The object's own widget's raycast depth, else the least of
    // the enabled widgets' on it and its active descendants: 0 without widgets, the largest int
    // when none is enabled.
    static int32_t CalculateRaycastDepth(TrelmEngine::GameObject* gameObject);
    // One more than the largest depth of the widgets on the object and its active descendants
    // (0 without any); with the flag, a descendant's widget on an object with a collider does
    // not count.
    static int32_t CalculateNextDepth(TrelmEngine::GameObject* gameObject);
    static int32_t CalculateNextDepth(TrelmEngine::GameObject* gameObject, bool ignoreChildrenWithColliders);
    // The object's panels and those below, inactive ones too, by the adjustment (1), else the
    // widgets of the object's panel on it and below (2); 0 when nothing moved.
    static int32_t AdjustDepth(TrelmEngine::GameObject* gameObject, int32_t adjustment);
    // 1000 in front (behind), then every active panel or widget renumbered.
    static void BringForward(TrelmEngine::GameObject* gameObject);
    static void PushBack(TrelmEngine::GameObject* gameObject);
    // Depths renumbered 0, 1, 2 ... in drawing order, equal neighbours sharing one number.
    static void NormalizeDepths();
    static void NormalizeWidgetDepths();
    static void NormalizeWidgetDepths(TrelmEngine::GameObject* gameObject);
    static void NormalizeWidgetDepths(Tarnix::ArrayOf<UIWidget*>* widgets);
    static void NormalizePanelDepths();
    // A new 100 x 100 widget of the class on a new child, at the depth (the largest int: the
    // object's next depth, taken before the child is added).
    static UIWidget* AddWidget(TrelmEngine::GameObject* gameObject, Tarnix::Class* klass, int32_t depth);
    template<class T>
    static T* AddWidget(TrelmEngine::GameObject* gameObject, int32_t depth = 2147483647)
    {
        return static_cast<T*>(AddWidget(gameObject, T::StaticClass(), depth));
    }
    // The widget of the class kept under the name on the shared panel, which sits at depth
    // 100000 under the first root drawn by an orthographic event camera (a new 2-D UI on the
    // "UI" layer without one). A new widget (100 x 100 at the next free depth, its object named
    // by the name) replaces a destroyed one and is handed to the callback; none when the kept
    // one is of another class, or the callback destroyed the new one.
    static UIWidget* GetSharedWidget(Tarnix::String* name, Tarnix::Class* klass, Tarnix::MulticastDelegate* callback);
    template<class T>
    static T* GetSharedWidget(Tarnix::String* name, WidgetCallback<T>* callback = nullptr)
    {
        return static_cast<T*>(GetSharedWidget(name, T::StaticClass(), callback));
    }
    template<class T>
    static T* GetOrCreateOverlayWidget(Tarnix::String* name, WidgetCallback<T>* callback = nullptr)
    {
        return GetSharedWidget<T>(name, callback);
    }
    static inline Tarnix::Dictionary<Tarnix::String*, TrelmEngine::Object*>* sharedWidgets = nullptr;
    static inline UIPanel* sharedPanel = nullptr;
    static inline TrelmEngine::GameObject* sharedRoot = nullptr;
    // A sprite of the atlas (sliced when its sprite has borders), simple without an atlas.
    static UISprite* AddSprite(TrelmEngine::GameObject* gameObject, TrelmEngine::Object* atlas, Tarnix::String* spriteName, int32_t depth);
    // The panel a UI of the layer (-1: "UI") draws in: the root's, one made with its camera
    // (and event camera) when none is there; the transform's hierarchy moved under it.
    static UIPanel* CreateUI(bool advanced3D);
    static UIPanel* CreateUI(bool advanced3D, int32_t layer);
    static UIPanel* CreateUI(TrelmEngine::Transform* transform, bool advanced3D, int32_t layer);

    // Interface sounds (OxbelToolsSound.cpp). The volume is a preference read once and written
    // only when it changes.
    static float GetInterfaceVolume();
    static void SetInterfaceVolume(float value);
    // False on platform 17: its file operations (here and SaveFile, LoadFile) do nothing.
    static bool HasFileAccess();
    // The clip once on the shared source of the scene's listener (one is added to the main or
    // first camera without one) at volume x interfaceVolume; none when that is 0.01 or less,
    // when the same clip played less than 0.1 s ago on the kit's clock, or without a listener.
    static TrelmEngine::AudioSource* PlayUISound(TrelmEngine::AudioClip* clip) { return PlayUISound(clip, 1.0f, 1.0f); }
    static TrelmEngine::AudioSource* PlayUISound(TrelmEngine::AudioClip* clip, float volume) { return PlayUISound(clip, volume, 1.0f); }
    static TrelmEngine::AudioSource* PlayUISound(TrelmEngine::AudioClip* clip, float volume, float pitch);
    static inline TrelmEngine::AudioListener* soundListener = nullptr;
    static inline TrelmEngine::AudioSource* soundSource = nullptr;
    static inline bool volumeLoaded = false;
    static inline float volume = 1.0f;
    static inline float lastSoundTime = 0.0f;
    static inline TrelmEngine::AudioClip* lastClip = nullptr;

    static void Cctor();
    static void FillKeys();
    // The scan list: every captioned key but the three lock keys, whose held state is a toggle.
    static inline Tarnix::ArrayOf<int32_t>* keys = nullptr;
    // What GetSides and GetWorldCorners answer.
    static inline Tarnix::ArrayOf<TrelmEngine::Vector3>* sharedPoints = nullptr;
};

void RegisterOxbelTools(Tarnix::Image* game);
// The colour, clipboard, file and atlas members, after RegisterOxbelTools.
void RegisterOxbelToolsAssets(Tarnix::Image* game);
// The sound members, after RegisterOxbelTools.
void RegisterOxbelToolsSound(Tarnix::Image* game);
} // namespace Oxbel
