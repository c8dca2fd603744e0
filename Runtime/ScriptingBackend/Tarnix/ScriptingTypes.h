#pragma once
// Handles of the script runtime as engine code holds them. All are pointers to runtime records
// or managed objects; null means none. Engine code names only these types, never the runtime's.

namespace Tarnix
{
class Array;
class AttributeSet;
class Class;
class Domain;
class Exception;
class Field;
class Image;
class LivenessWalk;
class Method;
class Object;
class String;
struct TypeRef;
}

typedef Tarnix::Object* ScriptingObjectPtr;
typedef Tarnix::Array* ScriptingArrayPtr;
typedef Tarnix::String* ScriptingStringPtr;
typedef Tarnix::Exception* ScriptingExceptionPtr;
typedef Tarnix::Class* ScriptingClassPtr;
typedef const Tarnix::Method* ScriptingMethodPtr;
typedef Tarnix::Field* ScriptingFieldPtr;
typedef const Tarnix::TypeRef* ScriptingTypePtr;
typedef Tarnix::Image* ScriptingImagePtr;
typedef Tarnix::Domain* ScriptingDomainPtr;
typedef const Tarnix::AttributeSet* ScriptingAttributeInfoPtr;
typedef Tarnix::LivenessWalk* ScriptingLivenessStatePtr;

// The one way managed references are written into native memory: a slot on the calling
// thread's own stack is written directly, any other slot (heap, statics) through the
// collector's write barrier. Needs the thread's recorded stack top (ThreadStackTop.h); without
// one every store takes the barrier.
class ScriptingReferenceWrapper
{
public:
    static void Assign(void* slot, ScriptingObjectPtr value);
};
