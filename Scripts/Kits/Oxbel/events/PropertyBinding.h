#pragma once
// PropertyReference: one public field or property of one component, named by the component and
// the member's name, read and written through the runtime's member lookup (cached until the
// target or name is set), values converted between integers, floats, doubles and text.
// PropertyBinding ("Property Binding"): copies one reference's value to the other, one way or
// both (the side that changed since the last copy wins, the source first), at start, every
// update, late update or fixed step. Main thread.
#include "Platform/Tarnix/Reflection.h"
#include "Scripts/Engine/Core/EngineObjects.h"

namespace Tarnix
{
class Class;
class Image;
class String;
class TypeObject;
} // namespace Tarnix

namespace Oxbel
{
namespace TE = TrelmEngine;

class PropertyReference : public Tarnix::Object
{
    TARNIX_CLASS(PropertyReference, Tarnix::Object)
public:
    static PropertyReference* New(TE::Component* target, Tarnix::String* name);
    void CtorWith(TE::Component* target, Tarnix::String* name);

    TE::Component* GetTarget() { return target; }
    void SetTarget(TE::Component* value);
    Tarnix::String* GetName() { return name; }
    void SetName(Tarnix::String* value);
    bool GetIsValid();
    bool GetIsEnabled();
    void Assign(TE::Component* target, Tarnix::String* name);
    void Clear();
    void ResetCache();
    bool Cache();
    // The member's class: the property's, else the field's, else void.
    Tarnix::Class* GetPropertyClass();
    Tarnix::TypeObject* GetPropertyType();
    Tarnix::Object* Get();
    bool Set(Tarnix::Object* value);
    bool Convert(Tarnix::Object*& value);
    // The conversion rules from one class to another; value replaced by a new box when it changes
    // kind. to none converts nothing.
    static bool Convert(Tarnix::Object*& value, Tarnix::Class* from, Tarnix::Class* to);
    bool Equals(Tarnix::Object* other) override;
    int32_t GetHashCode() override { return SharedHash(); }
    Tarnix::String* ToString() override { return ToString(target, name); }
    static Tarnix::String* ToString(TE::Component* component, Tarnix::String* name);
    static int32_t SharedHash();

    TE::Component* target;
    Tarnix::String* name;
    const void* cachedField;    // the field record, null when none
    const void* cachedProperty; // the property's getter record, null when none

private:
    void CacheIfNeeded();
    Tarnix::Property CachedProperty() const;
};

enum class BindingDirection : int32_t { SourceUpdatesTarget, TargetUpdatesSource, BiDirectional };
enum class BindingUpdate : int32_t { OnStart, OnUpdate, OnLateUpdate, OnFixedUpdate };
TARNIX_ENUM(BindingDirection)
TARNIX_ENUM(BindingUpdate)

class PropertyBinding : public TE::MonoBehaviour
{
    TARNIX_CLASS(PropertyBinding, TE::MonoBehaviour)
public:
    using Direction = BindingDirection;
    using UpdateCondition = BindingUpdate;

    void Ctor();
    void Start();
    void Update();
    void LateUpdate();
    void FixedUpdate();
    void OnValidate();
    void UpdateTarget();

    PropertyReference* source;
    PropertyReference* target;
    int32_t direction;
    int32_t update;
    bool editMode;
    Tarnix::Object* lastValue;

private:
    bool MayWrite(PropertyReference* side);
};

void RegisterPropertyBinding(Tarnix::Image* game);
} // namespace Oxbel
