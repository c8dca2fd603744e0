/*
 * Defines the records for the value types that aren't objects and registers them, followed by the
 * core object classes, with the type manager. Each registration ties a C++ type to its name and a
 * fixed class ID, and object classes add a namespace, a module name and, where needed, flags.
 * Classes with their own set-up and tear-down get the two callbacks assigned before their
 * registration is handed over.
 */
#include "Runtime/BaseClasses/CoreModuleRegistration.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/NonObjectTypes.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/PreloadData.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

namespace NonObjectTypes
{
    // These records have static storage, so their addresses hold for the whole run and other code
    // can keep pointers to them. They start in the unregistered state, and the call in
    // RegisterCoreModuleTypes is given each address.
    TypeRecord Int = TRELM_UNREGISTERED_TYPE_RECORD;
    TypeRecord Bool = TRELM_UNREGISTERED_TYPE_RECORD;
    TypeRecord Float = TRELM_UNREGISTERED_TYPE_RECORD;
    TypeRecord MonoObject = TRELM_UNREGISTERED_TYPE_RECORD;
    TypeRecord Collision = TRELM_UNREGISTERED_TYPE_RECORD;
    TypeRecord Vector3f = TRELM_UNREGISTERED_TYPE_RECORD;
    TypeRecord RootMotionData = TRELM_UNREGISTERED_TYPE_RECORD;
    TypeRecord Collision2D = TRELM_UNREGISTERED_TYPE_RECORD;
    TypeRecord AudioMixerLiveUpdateFloat = TRELM_UNREGISTERED_TYPE_RECORD;
    TypeRecord AudioMixerLiveUpdateBool = TRELM_UNREGISTERED_TYPE_RECORD;
    TypeRecord Polygon2D = TRELM_UNREGISTERED_TYPE_RECORD;
    TypeRecord Void = TRELM_UNREGISTERED_TYPE_RECORD;
}

void RegisterCoreModuleTypes()
{
    TypeManager& types = GetTypeManager();
    // Pairs each record with its name and class ID. The IDs run without a gap from 100000 to
    // 100011, far above those of the object classes below. The table itself is gone when the
    // function returns, but the names are string literals and the records are globals, so both
    // outlive it.
    const struct { TypeRecord* storage; const char* name; int32_t classID; } nonObjectTypes[] = {
        { &NonObjectTypes::Int, "int", 100000 },
        { &NonObjectTypes::Bool, "bool", 100001 },
        { &NonObjectTypes::Float, "float", 100002 },
        { &NonObjectTypes::MonoObject, "MonoObject", 100003 },
        { &NonObjectTypes::Collision, "Collision", 100004 },
        { &NonObjectTypes::Vector3f, "Vector3f", 100005 },
        { &NonObjectTypes::RootMotionData, "RootMotionData", 100006 },
        { &NonObjectTypes::Collision2D, "Collision2D", 100007 },
        { &NonObjectTypes::AudioMixerLiveUpdateFloat, "AudioMixerLiveUpdateFloat", 100008 },
        { &NonObjectTypes::AudioMixerLiveUpdateBool, "AudioMixerLiveUpdateBool", 100009 },
        { &NonObjectTypes::Polygon2D, "Polygon2D", 100010 },
        { &NonObjectTypes::Void, "void", 100011 },
    };
    for (const auto& type : nonObjectTypes)
        types.RegisterNonObjectType(type.classID, type.storage, type.name, "");

    // The number is the persistent class ID, the kind of value a GenericBinding keeps in typeID,
    // so changing one would make existing data name another class or none. IDs must be unique and
    // needn't follow the order of the calls: 3, 6, 9 and then 150 here.
    types.RegisterType(MakeObjectTypeRegistration<LevelGameManager>("LevelGameManager", "", "Core", 3, kTypeIsAbstract));
    types.RegisterType(MakeObjectTypeRegistration<GlobalGameManager>("GlobalGameManager", "", "Core", 6, kTypeIsAbstract));
    types.RegisterType(MakeObjectTypeRegistration<GameManager>("GameManager", "", "Core", 9, kTypeIsAbstract));
    types.RegisterType(MakeObjectTypeRegistration<PreloadData>("PreloadData", "", "Core", 150));
    types.RegisterType(MakeObjectTypeRegistration<EditorExtension>("EditorExtension", "", "Core", 18, kTypeIsAbstract));
    types.RegisterType(MakeObjectTypeRegistration<NamedObject>("NamedObject", "", "Core", 130, kTypeIsAbstract));
    TypeRegistration gameObject = MakeObjectTypeRegistration<GameObject>("GameObject", "", "Core", 1, kTypeIsSealed);
    // The callbacks are set on a local registration first, because RegisterType must receive it
    // complete. Transform and RectTransform below follow the same steps.
    gameObject.initCallback = &GameObject::InitializeClass;
    gameObject.cleanupCallback = &GameObject::CleanupClass;
    types.RegisterType(gameObject);
    // The namespace argument matches the C++ one, Trelm, although the header also exposes the
    // class globally through a using declaration. No abstract flag is passed, unlike for
    // EditorExtension, its base.
    types.RegisterType(MakeObjectTypeRegistration<Component>("Component", "Trelm", "Core", 2));
    TypeRegistration transform = MakeObjectTypeRegistration<Transform>("Transform", "", "Core", 4);
    transform.initCallback = &Transform::InitializeClass;
    transform.cleanupCallback = &Transform::CleanupClass;
    types.RegisterType(transform);
    // Lives in the UI namespace, so its namespace argument is filled too, and it names its own
    // callbacks next to those of Transform.
    TypeRegistration rectTransform = MakeObjectTypeRegistration<UI::RectTransform>("RectTransform", "UI", "Core", 224, kTypeIsSealed);
    rectTransform.initCallback = &UI::RectTransform::InitializeClass;
    rectTransform.cleanupCallback = &UI::RectTransform::CleanupClass;
    types.RegisterType(rectTransform);
    types.RegisterType(MakeObjectTypeRegistration<TagManager>("TagManager", "", "Core", 78, kTypeIsSealed));
    types.RegisterType(MakeObjectTypeRegistration<MonoManager>("MonoManager", "", "Core", 116));
    types.RegisterType(MakeObjectTypeRegistration<TextAsset>("TextAsset", "", "Core", 49));
    types.RegisterType(MakeObjectTypeRegistration<MonoScript>("MonoScript", "", "Core", 115));
}
