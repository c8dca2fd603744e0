#pragma once
// The attributes with which the script API's members declare their binding to native code:
// native names, headers and flags for the binding generator. They only store their arguments;
// the name-taking constructors of the name attributes, of BindingMethodAttribute and of its two
// subclasses refuse a null name (ArgumentNullException) and an empty one (ArgumentException)
// before storing anything. An attribute object is made only when reflection asks a member for
// its custom attributes. Namespace "TrelmEngine.Bindings". An empty Ctor() is a parameterless
// constructor: the fields keep null, false and 0.
#include "Platform/Tarnix/Corlib.h"

namespace Tarnix
{
class Image;
class String;
} // namespace Tarnix

namespace TrelmEngine
{
// The native header that declares what the member binds to.
class BindingHeaderAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingHeaderAttribute, Tarnix::Attribute)

public:
    void Ctor() {}
    void Ctor(Tarnix::String* header);
    Tarnix::String* m_Header;
};

// The preprocessor condition under which the binding exists, and what a build without it does.
class BindingConditionAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingConditionAttribute, Tarnix::Attribute)

public:
    void Ctor() {}
    void Ctor(Tarnix::String* condition);
    Tarnix::String* m_Condition;
    bool m_Enabled;
    bool m_StubReturnsDefault;
};

// A script type and the native type it stands for.
class BindingTypePairAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingTypePairAttribute, Tarnix::Attribute)

public:
    void Ctor(Tarnix::Object* scriptType, Tarnix::Object* nativeType);
    Tarnix::Object* m_ScriptType;
    Tarnix::Object* m_NativeType;
};

// The native class; its qualified name defaults to "class " joined with the name.
class BindingClassAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingClassAttribute, Tarnix::Attribute)

public:
    void Ctor(Tarnix::String* name);
    void Ctor(Tarnix::String* name, Tarnix::String* qualifiedName);
    Tarnix::String* m_Name;
    Tarnix::String* m_QualifiedName;
};

// The native accessor through which a static member is reached, and whether it answers a pointer.
class BindingAccessorAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingAccessorAttribute, Tarnix::Attribute)

public:
    void Ctor(Tarnix::String* name);
    void Ctor(Tarnix::String* name, bool isPointer);
    Tarnix::String* m_Name;
    bool m_IsPointer;
};

// The native name of a member.
class BindingNameAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingNameAttribute, Tarnix::Attribute)

public:
    void Ctor(Tarnix::String* name);
    Tarnix::String* m_Name;
};

// The native field a property reads and writes.
class BindingFieldNameAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingFieldNameAttribute, Tarnix::Attribute)

public:
    void Ctor(Tarnix::String* name);
    Tarnix::String* m_Name;
};

// The native side may raise a script exception.
class BindingRaisesAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingRaisesAttribute, Tarnix::Attribute)

public:
    void Ctor();
    bool m_Raises;
};

// A method bound to native code: its native name and how it is called.
class BindingMethodAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingMethodAttribute, Tarnix::Attribute)

public:
    void Ctor() {}
    void Ctor(Tarnix::String* name);
    void Ctor(Tarnix::String* name, bool isFreeFunction);
    void Ctor(Tarnix::String* name, bool isFreeFunction, bool isThreadSafe);
    Tarnix::String* m_Name;
    bool m_IsThreadSafe;
    bool m_IsFreeFunction;
    bool m_RaisesException;
    bool m_HasExplicitThis;
};

// A property bound to native code, with the kind of native target it reads.
class BindingPropertyAttribute : public BindingMethodAttribute
{
    TARNIX_CLASS(BindingPropertyAttribute, BindingMethodAttribute)

public:
    void Ctor() {}
    void Ctor(Tarnix::String* name);
    void Ctor(Tarnix::String* name, int32_t targetKind);
    void Ctor(Tarnix::String* name, bool isFreeFunction, int32_t targetKind);
    int32_t m_TargetKind;
};

// A method bound to a native free function.
class BindingFreeFunctionAttribute : public BindingMethodAttribute
{
    TARNIX_CLASS(BindingFreeFunctionAttribute, BindingMethodAttribute)

public:
    void Ctor();
    void Ctor(Tarnix::String* name);
    void Ctor(Tarnix::String* name, bool isThreadSafe);
};

// The native type of a script type: its name, header and generator options.
class BindingTypeAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingTypeAttribute, Tarnix::Attribute)

public:
    void Ctor() {}
    void Ctor(int32_t options);
    void Ctor(Tarnix::String* name);
    void Ctor(int32_t options, Tarnix::String* header);
    Tarnix::String* m_Name;
    Tarnix::String* m_Header;
    int32_t m_Options;
};

// The native side may write through the receiver.
class BindingWritableSelfAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingWritableSelfAttribute, Tarnix::Attribute)

public:
    void Ctor();
    bool m_WritableSelf;
};

// A native file the generated code includes, in its order.
class BindingIncludeAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingIncludeAttribute, Tarnix::Attribute)

public:
    void Ctor(Tarnix::String* path);
    void Ctor(Tarnix::String* path, int32_t order);
    Tarnix::String* m_Path;
    int32_t m_Order;
};

// The member may be called from any thread.
class BindingThreadSafeAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingThreadSafeAttribute, Tarnix::Attribute)

public:
    void Ctor();
    bool m_ThreadSafe;
};

// The generator leaves the member out; the flag says whether it still counts to the layout.
class BindingSkipAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingSkipAttribute, Tarnix::Attribute)

public:
    void Ctor() {}
    bool m_KeepsSize;
};

// The markers: presence is the whole meaning.
class BindingVisibleToModulesAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingVisibleToModulesAttribute, Tarnix::Attribute)

public:
    void Ctor() {}
    // The module names are documentation only.
    void Ctor(Tarnix::Object*) {}
};
class BindingNotNullAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingNotNullAttribute, Tarnix::Attribute)

public:
    void Ctor() {}
};
class BindingRawArgumentAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingRawArgumentAttribute, Tarnix::Attribute)

public:
    void Ctor() {}
};
class BindingByRefResultAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingByRefResultAttribute, Tarnix::Attribute)

public:
    void Ctor() {}
};
class BindingNoExceptAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingNoExceptAttribute, Tarnix::Attribute)

public:
    void Ctor() {}
};
class BindingGeneratedAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingGeneratedAttribute, Tarnix::Attribute)

public:
    void Ctor() {}
};
class BindingKeepLayoutAttribute : public Tarnix::Attribute
{
    TARNIX_CLASS(BindingKeepLayoutAttribute, Tarnix::Attribute)

public:
    void Ctor() {}
};

void RegisterBindingAttributes(Tarnix::Image* coreModule);
} // namespace TrelmEngine
