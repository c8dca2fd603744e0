#pragma once
// TrelmEngine.GUILayoutUtility: the automatic layout's front end. One layout tree per owner
// (script instance ID, or window ID) in a TrelmEngine.GUILayoutRecord survives from the owner's
// layout event to its other events: in the layout event every reserve and group adds a node and
// answers a placeholder; the tree is then measured and placed; later events take the nodes back
// in the same order and answer their rectangles. Main thread; statics unguarded.
#include "Platform/Tarnix/Object.h"
#include "Scripts/Engine/Core/Rect.h"

namespace Tarnix
{
class Class;
class Image;
template<class T>
class ArrayOf;
template<class T>
class List;
template<class K, class V>
class Dictionary;
}

namespace TrelmEngine
{
class GUIAutoLayoutOption;
class GUIContent;
class GUILayoutGroup;
class GUIStyle;

typedef Tarnix::ArrayOf<GUIAutoLayoutOption*> GUIAutoLayoutOptions;

class GUILayoutRecord : public Tarnix::Object
{
    TARNIX_CLASS(GUILayoutRecord, Tarnix::Object)
public:
    // A new top group, a stack holding it and an empty free-group holder.
    void Ctor();
    static GUILayoutRecord* New();

    GUILayoutGroup* m_TopGroup;
    Tarnix::List<GUILayoutGroup*>* m_OpenGroups;
    GUILayoutGroup* m_FreeGroups;
};

class GUILayoutUtility : public Tarnix::Object
{
    TARNIX_CLASS(GUILayoutUtility, Tarnix::Object)
public:
    static GUILayoutRecord* SelectRecord(int32_t id, bool isWindow);
    static void BeginPass(int32_t instanceID);
    static void BeginWindowPass(int32_t windowID, GUIStyle* style, GUIAutoLayoutOptions* options);
    // Outside layout and used events, the next recorded node must be a group (ArgumentException).
    static GUILayoutGroup* BeginGroup(GUIStyle* style, GUIAutoLayoutOptions* options, Tarnix::Class* groupClass);
    // Without an open group: an error, nothing changed.
    static void EndGroup();
    static Rect ReserveContentRect(GUIContent* content, GUIStyle* style);
    static Rect ReserveContentRect(GUIContent* content, GUIStyle* style, GUIAutoLayoutOptions* options);
    static Rect ReserveRect(float width, float height, GUIStyle* style, GUIAutoLayoutOptions* options);
    static Rect ReserveRangeRect(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle* style, GUIAutoLayoutOptions* options);
    // Measures and places the current record within the screen (in points) or its own limits.
    static void ArrangeScreen();
    static void ArrangeWholeScreen();
    static void ArrangeGroup(GUILayoutGroup* group);
    static void ArrangeFreeGroups(GUILayoutGroup* holder);
    // A new group of the class, which must be a layout group (ArgumentException otherwise).
    static GUILayoutGroup* CreateGroupOfType(Tarnix::Class* groupClass);
    static GUIStyle* GetSpacerStyle();
    static GUILayoutGroup* GetTopGroup();
    static Rect Internal_GetWindowRect(int32_t windowID);
    static void Internal_MoveWindow(int32_t windowID, Rect rect);

    static inline Tarnix::Dictionary<int32_t, GUILayoutRecord*>* s_LayoutRecords = nullptr;
    static inline Tarnix::Dictionary<int32_t, GUILayoutRecord*>* s_WindowRecords = nullptr;
    static inline GUILayoutRecord* s_Current = nullptr;
    static inline GUIStyle* s_SpacerStyle = nullptr;
    // What a reserve answers where no placed rectangle exists.
    static Rect PlaceholderRect() { return Rect{0.0f, 0.0f, 1.0f, 1.0f}; }

private:
    static GUILayoutRecord& Current();
    static void StartTree(GUILayoutRecord* record, GUILayoutGroup* topGroup);
};

void RegisterGUILayoutUtility(Tarnix::Image* module);
} // namespace TrelmEngine
