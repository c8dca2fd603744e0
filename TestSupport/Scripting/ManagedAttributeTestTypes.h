#pragma once
// Script classes of the attribute manager's tests: the core module's three rule attributes and
// game classes that carry them directly, through a base class, or not at all.

#include "Platform/Tarnix/Corlib.h"
#include "Platform/Tarnix/TypeObject.h"
#include "TestSupport/Scripting/MonoScriptTestTypes.h"

namespace AttributeTest
{
class DisallowMultipleComponent : public Tarnix::Attribute
{
    TARNIX_CLASS(DisallowMultipleComponent, Tarnix::Attribute)
};

class RequireComponent : public Tarnix::Attribute
{
    TARNIX_CLASS(RequireComponent, Tarnix::Attribute)
public:
    static RequireComponent* New(Tarnix::Class* type0);
    Tarnix::TypeObject* m_Type0;
    Tarnix::TypeObject* m_Type1;
    Tarnix::TypeObject* m_Type2;
};

class DefaultExecutionOrder : public Tarnix::Attribute
{
    TARNIX_CLASS(DefaultExecutionOrder, Tarnix::Attribute)
public:
    static DefaultExecutionOrder* New(int32_t order);
    int32_t m_Order;
    static int s_Constructed;
};

// The same field, declared not inherited.
class LocalOrder : public Tarnix::Attribute
{
    TARNIX_CLASS(LocalOrder, Tarnix::Attribute)
public:
    static LocalOrder* New(int32_t order);
    int32_t m_Order;
};

// Named by RequireComponent.
class Needed : public MonoTest::MonoBehaviourScript
{
    TARNIX_CLASS(Needed, MonoTest::MonoBehaviourScript)
};

// Carries all four attributes.
class RuledBase : public MonoTest::MonoBehaviourScript
{
    TARNIX_CLASS(RuledBase, MonoTest::MonoBehaviourScript)
};

class RuledDerived : public RuledBase
{
    TARNIX_CLASS(RuledDerived, RuledBase)
};

// Disallow again on a derived class: the base still answers.
class RuledAgain : public RuledDerived
{
    TARNIX_CLASS(RuledAgain, RuledDerived)
};

class Unruled : public MonoTest::MonoBehaviourScript
{
    TARNIX_CLASS(Unruled, MonoTest::MonoBehaviourScript)
};

// Before the metadata check.
void RegisterAttributeTestClasses();
} // namespace AttributeTest
