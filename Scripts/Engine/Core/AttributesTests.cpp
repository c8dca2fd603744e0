// The engine's attribute queries over script classes built here, the attribute classes'
// constructors and the boot configuration's handle check.
#include "Scripts/Engine/Core/Attributes.h"

#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Scripts/Engine/Core/EngineObjects.h"
#include "Scripts/Engine/Core/Playables.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <vector>

using namespace TrelmEngine;
using Tarnix::Class;
using Tarnix::TypeObject;

namespace
{
// Declares an empty script class that adds only what TARNIX_CLASS supplies, so whatever sets these
// classes apart is their base and the attributes given to them at registration. The macro is
// undefined after the list and does not reach the tests.
#define TEST_SCRIPT(Name, Base)             \
    class Name : public Base                \
    {                                       \
        TARNIX_CLASS(Name, Base)            \
    };
// Most scripts sit directly below MonoBehaviour. RequiringDerived, SingleDerived, OrderedDerived
// and BelowAlwaysRunning sit one level lower, which lets a test tell a query that climbs to the
// base from one that reads the class alone.
TEST_SCRIPT(Needed, MonoBehaviour)
TEST_SCRIPT(AlsoNeeded, MonoBehaviour)
TEST_SCRIPT(DirectRequirer, MonoBehaviour)
TEST_SCRIPT(RequiringBase, MonoBehaviour)
TEST_SCRIPT(RequiringDerived, RequiringBase)
TEST_SCRIPT(SingleBase, MonoBehaviour)
TEST_SCRIPT(SingleDerived, SingleBase)
TEST_SCRIPT(OrderedBase, MonoBehaviour)
TEST_SCRIPT(OrderedDerived, OrderedBase)
TEST_SCRIPT(AlwaysRunning, MonoBehaviour)
TEST_SCRIPT(EditModeRunning, MonoBehaviour)
TEST_SCRIPT(BelowAlwaysRunning, AlwaysRunning)
TEST_SCRIPT(Unmarked, MonoBehaviour)
#undef TEST_SCRIPT

struct Scripts
{
    // Registers each script in one image and attaches its attributes. A base is registered ahead
    // of the class derived from it, and Needed and AlsoNeeded come before the scripts that require
    // them. Keep that order when adding a pair.
    Scripts()
    {
        using Tarnix::ClassBuilder;
        Tarnix::Image* image = Tarnix::Image::Create("EngineScriptsAttributeTests.dll");
        ClassBuilder<Needed>(image, "Game", "Needed");
        ClassBuilder<AlsoNeeded>(image, "Game", "AlsoNeeded");
        // With one argument the second and third slots stay null, which is why the expected answer
        // for this script is {needed, nullptr, nullptr}.
        ClassBuilder<DirectRequirer>(image, "Game", "DirectRequirer").ClassAttribute([] { return RequireComponent::New(Needed::StaticClass()); });
        ClassBuilder<RequiringBase>(image, "Game", "RequiringBase").ClassAttribute([] { return RequireComponent::New(Needed::StaticClass()); });
        // The gap in the middle slot is deliberate. The base requires Needed as well, so the query
        // has to drop the null, append the base's requirement and keep the repeat: {alsoNeeded,
        // needed, needed}.
        ClassBuilder<RequiringDerived>(image, "Game", "RequiringDerived")
            .ClassAttribute([] { return RequireComponent::New(AlsoNeeded::StaticClass(), nullptr, Needed::StaticClass()); });
        // Both classes of this pair carry the attribute, so the test can see which of two carriers
        // is answered.
        ClassBuilder<SingleBase>(image, "Game", "SingleBase").ClassAttribute<DisallowMultipleComponent>();
        ClassBuilder<SingleDerived>(image, "Game", "SingleDerived").ClassAttribute<DisallowMultipleComponent>();
        // The order is a constructor argument, so the attribute is built by hand: NewObject makes
        // the object and the explicit Ctor call gives it -100.
        ClassBuilder<OrderedBase>(image, "Game", "OrderedBase").ClassAttribute([] {
            auto* order = static_cast<DefaultExecutionOrder*>(DefaultExecutionOrder::StaticClass()->NewObject());
            order->Ctor(-100);
            return order;
        });
        ClassBuilder<OrderedDerived>(image, "Game", "OrderedDerived");
        // ObsoleteAttribute is put first so that a query which looked only at the first attribute
        // would miss ExecuteAlways.
        ClassBuilder<AlwaysRunning>(image, "Game", "AlwaysRunning").ClassAttribute<Tarnix::ObsoleteAttribute>().ClassAttribute<ExecuteAlways>();
        ClassBuilder<EditModeRunning>(image, "Game", "EditModeRunning").ClassAttribute<ExecuteInEditMode>();
        // Carries nothing of its own. Any mode reported for it must come from AlwaysRunning.
        ClassBuilder<BelowAlwaysRunning>(image, "Game", "BelowAlwaysRunning");
        ClassBuilder<Unmarked>(image, "Game", "Unmarked");
    }
};

void RegisterScriptsOnce()
{
    // A function-local static is constructed on the first call and never again, so the image and
    // its classes are registered once however many tests ask for them.
    static Scripts s_Scripts;
}

template<class T>
TypeObject* ScriptType()
{
    // Registration comes before the class is asked for its type object. Since each lookup goes
    // through here, a test works alone, filtered or in any order.
    RegisterScriptsOnce();
    return T::StaticClass()->GetTypeObject();
}

std::vector<TypeObject*> Listed(Tarnix::ArrayOf<TypeObject*>* types)
{
    // A null array and an empty one both become an empty vector. A test that cares about the
    // difference has to check the pointer itself.
    return types != nullptr ? std::vector<TypeObject*>(types->begin(), types->end()) : std::vector<TypeObject*>{};
}
} // namespace

// Covers both shapes of the answer. A lone attribute on a class directly below MonoBehaviour gives
// its three slots as they are, nulls included; once a base contributes too, the answer is a list
// without nulls. A class with no requirement, or a null type, gives no array at all.
TEST(AttributeQueryTests, RequiredComponentsKeepTheSlotsOnlyForOneAttributeRightBelowMonoBehaviour)
{
    TypeObject* const needed = ScriptType<Needed>();
    TypeObject* const alsoNeeded = ScriptType<AlsoNeeded>();
    const struct
    {
        TypeObject* type;
        // Kept apart from the expected list because Listed turns a null answer into an empty
        // vector, which would hide an empty array returned in place of null.
        bool answered;
        std::vector<TypeObject*> expected;
    } cases[] = {
        {ScriptType<DirectRequirer>(), true, {needed, nullptr, nullptr}},
        {ScriptType<RequiringDerived>(), true, {alsoNeeded, needed, needed}}, // the derived class's first, no nulls
        {ScriptType<Unmarked>(), false, {}},
        {nullptr, false, {}},
    };
    for (const auto& c : cases)
    {
        Tarnix::ArrayOf<TypeObject*>* answer = AttributeHelperEngine::GetRequiredComponents(c.type);
        EXPECT_EQ(c.answered, answer != nullptr);
        EXPECT_EQ(c.expected, Listed(answer));
    }
}

// When several classes in a chain carry the attribute, the one nearest the root is answered, not
// the first one met on the way up.
TEST(AttributeQueryTests, OneOfAKindAnswersTheMostBasicCarrier)
{
    EXPECT_EQ(ScriptType<SingleBase>(), AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(ScriptType<SingleDerived>()));
    // With no marked class above it, a carrier answers itself.
    EXPECT_EQ(ScriptType<SingleBase>(), AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(ScriptType<SingleBase>()));
    EXPECT_EQ(nullptr, AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(ScriptType<Unmarked>()));
    EXPECT_EQ(nullptr, AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(nullptr));
}

TEST(AttributeQueryTests, ExecutionOrderIsInheritedAndEditModesAreOwnExactClasses)
{
    EXPECT_EQ(-100, AttributeHelperEngine::GetDefaultExecutionOrderFor(ScriptType<OrderedBase>()));
    // OrderedDerived has no attribute, so its -100 can only come from OrderedBase.
    EXPECT_EQ(-100, AttributeHelperEngine::GetDefaultExecutionOrderFor(ScriptType<OrderedDerived>()));
    // Zero stands for no declared order and is also the answer for a null type, so a caller cannot
    // tell these two apart.
    EXPECT_EQ(0, AttributeHelperEngine::GetDefaultExecutionOrderFor(ScriptType<Unmarked>()));
    EXPECT_EQ(0, AttributeHelperEngine::GetDefaultExecutionOrderFor(nullptr));

    // The two queries differ in reach: GetExecuteMode reads the class's own attributes, while
    // CheckIsEditorScript also climbs to the bases. Both answer 2 for ExecuteAlways, 1 for
    // ExecuteInEditMode and 0 for neither, so BelowAlwaysRunning gives 0 from the first and 2 from
    // the second.
    const struct
    {
        TypeObject* type;
        int32_t executeMode;
        int32_t editorScript;
    } cases[] = {
        {ScriptType<AlwaysRunning>(), 2, 2}, // after an attribute of another class
        {ScriptType<EditModeRunning>(), 1, 1},
        {ScriptType<BelowAlwaysRunning>(), 0, 2}, // not its own, but its base's
        {ScriptType<Unmarked>(), 0, 0},
    };
    for (const auto& c : cases)
    {
        // The class name is streamed into the message because a failure inside the loop would not
        // otherwise say which script it concerns.
        EXPECT_EQ(c.executeMode, AttributeHelperEngine::GetExecuteMode(c.type)) << Tarnix::GetClassFromTypeObject(c.type)->GetName();
        EXPECT_EQ(c.editorScript, AttributeHelperEngine::CheckIsEditorScript(c.type)) << Tarnix::GetClassFromTypeObject(c.type)->GetName();
    }
    EXPECT_EQ(0, AttributeHelperEngine::CheckIsEditorScript(nullptr));
    // Null is treated differently by the two queries: CheckIsEditorScript answers 0, but
    // GetExecuteMode raises.
    Tarnix::Exception* raised = ScriptingTest::RaisedException([] { AttributeHelperEngine::GetExecuteMode(nullptr); });
    // ASSERT rather than EXPECT, since the next line reads through the pointer.
    ASSERT_NE(nullptr, raised);
    EXPECT_EQ(Tarnix::NullReferenceException::StaticClass(), raised->GetClass());
}

TEST(AttributeQueryTests, TheStaticConstructorFillsOneElementArrays)
{
    Class* const helper = AttributeHelperEngine::StaticClass();
    // The arrays are read below as plain static fields, so initialization is requested explicitly
    // first. Without it this test would depend on an earlier one having touched the class.
    helper->EnsureInitialized();
    // Comparing with a whole one-element vector checks the length as well as the content.
    EXPECT_EQ(std::vector<TypeObject*>{DisallowMultipleComponent::StaticClass()->GetTypeObject()}, Listed(AttributeHelperEngine::s_DisallowMultipleComponentArray));
    EXPECT_EQ(std::vector<TypeObject*>{ExecuteInEditMode::StaticClass()->GetTypeObject()}, Listed(AttributeHelperEngine::s_ExecuteInEditModeArray));
    EXPECT_EQ(std::vector<TypeObject*>{RequireComponent::StaticClass()->GetTypeObject()}, Listed(AttributeHelperEngine::s_RequireComponentArray));
}

TEST(AttributeClassTests, ConstructorsStoreTheirArgumentsAndDefaults)
{
    auto* menu = static_cast<ContextMenu*>(ContextMenu::StaticClass()->NewObject());
    // The same object is constructed three times in a row, each time with one more argument. Left
    // out, validate is false and the priority is 1000000; the last call shows that a given
    // priority of 7 replaces that default.
    menu->Ctor(Tarnix::String::New("Reset"));
    EXPECT_FALSE(menu->m_Validate);
    EXPECT_EQ(1000000, menu->m_Priority);
    menu->Ctor(Tarnix::String::New("Reset"), true);
    EXPECT_TRUE(menu->m_Validate);
    EXPECT_EQ(1000000, menu->m_Priority);
    menu->Ctor(Tarnix::String::New("Reset"), false, 7);
    EXPECT_EQ(7, menu->m_Priority);

    auto* required = static_cast<RequireComponent*>(RequireComponent::StaticClass()->NewObject());
    // The type slots that the shorter constructor does not receive must read as null, because the
    // required-components query hands them out as they are.
    required->Ctor(ScriptType<Needed>());
    EXPECT_EQ(ScriptType<Needed>(), required->m_Type0);
    EXPECT_EQ(nullptr, required->m_Type1);
    EXPECT_EQ(nullptr, required->m_Type2);

    auto* onLoad = static_cast<RuntimeInitializeOnLoadMethodAttribute*>(RuntimeInitializeOnLoadMethodAttribute::StaticClass()->NewObject());
    onLoad->Ctor();
    // Zero is the load type when none is given; the setter then has to replace it.
    EXPECT_EQ(0, onLoad->GetLoadType());
    onLoad->SetLoadType(1);
    EXPECT_EQ(1, onLoad->GetLoadType());

    EXPECT_TRUE(ScriptingUtility::IsManagedCodeWorking());
    EXPECT_TRUE(SectionHeaderAttribute::StaticClass()->HasParent(PropertyAttribute::StaticClass()));
}

TEST(AttributeClassTests, FieldAnnotationsKeepTheirConstantsUnderOneBase)
{
    // Only creates the object. Each attribute still needs its Ctor call before its fields are
    // read.
    auto make = [](Class* klass) { return klass->NewObject(); };
    auto* text = static_cast<FieldTextAttribute*>(make(FieldTextAttribute::StaticClass()));
    text->Ctor(Tarnix::String::New("speed"));
    EXPECT_EQ("speed", ScriptingTest::Utf8(text->m_Text));
    auto* number = static_cast<FieldFloatAttribute*>(make(FieldFloatAttribute::StaticClass()));
    number->Ctor();
    // The numbers used here have exact float representations, so plain equality is enough and no
    // tolerance is needed.
    EXPECT_EQ(8.0f, number->m_Value) << "the default";
    number->Ctor(-0.5f);
    EXPECT_EQ(-0.5f, number->m_Value);
    auto* range = static_cast<FieldRangeAttribute*>(make(FieldRangeAttribute::StaticClass()));
    range->Ctor(-1.0f, 3.0f);
    EXPECT_EQ(-1.0f, range->m_Min);
    EXPECT_EQ(3.0f, range->m_Max);
    auto* integer = static_cast<FieldIntegerAttribute*>(make(FieldIntegerAttribute::StaticClass()));
    integer->Ctor(-7);
    EXPECT_EQ(-7, integer->m_Value);
    auto* pair = static_cast<FieldIntegerPairAttribute*>(make(FieldIntegerPairAttribute::StaticClass()));
    pair->Ctor(2, 9);
    EXPECT_EQ(2, pair->m_First);
    EXPECT_EQ(9, pair->m_Second);
    // All five annotations must share FieldAnnotationAttribute as an ancestor, so code can look
    // for the base instead of listing each kind.
    for (Class* klass : {FieldTextAttribute::StaticClass(), FieldFloatAttribute::StaticClass(), FieldRangeAttribute::StaticClass(),
                         FieldIntegerAttribute::StaticClass(), FieldIntegerPairAttribute::StaticClass()})
        EXPECT_TRUE(klass->HasParent(FieldAnnotationAttribute::StaticClass())) << klass->GetFullName();
}

TEST(AttributeClassTests, DefaultValuesCompareByValueAndNullOnlyEqualsNull)
{
    auto make = [](Tarnix::Object* value) {
        auto* attribute = static_cast<ParameterDefaultAttribute*>(ParameterDefaultAttribute::StaticClass()->NewObject());
        attribute->Ctor(value);
        return attribute;
    };
    ParameterDefaultAttribute* const nullA = make(nullptr);
    ParameterDefaultAttribute* const nullB = make(nullptr);
    // The two texts come from separate String::New calls, so the equality expected below is tied
    // to the value they hold.
    ParameterDefaultAttribute* const infinity = make(Tarnix::String::New("Mathf.Infinity"));
    ParameterDefaultAttribute* const infinityAgain = make(Tarnix::String::New("Mathf.Infinity"));
    // Null is tried on either side, since Equals reads its own value in one case and the other's
    // in the next. An attribute holding null equals another one holding null, but not a null
    // reference.
    const struct
    {
        ParameterDefaultAttribute* self;
        Tarnix::Object* other;
        bool equal;
    } cases[] = {
        {nullA, nullB, true},
        {nullA, infinity, false},
        {infinity, nullA, false},
        {infinity, infinityAgain, true},
        {nullA, nullptr, false},
        {nullA, Tarnix::String::New("Mathf.Infinity"), false}, // not an attribute
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.equal, c.self->Equals(c.other));
    // With a value present, the attribute's hash is simply the value's hash.
    EXPECT_EQ(infinity->m_DefaultValue->GetHashCode(), infinity->GetHashCode());
    EXPECT_EQ(infinityAgain->GetHashCode(), infinity->GetHashCode());
    // Equal attributes hash alike, also with no value (each one's own address before).
    EXPECT_EQ(nullA->GetHashCode(), nullB->GetHashCode());
    EXPECT_EQ(nullA->GetHashCode(), make(nullptr)->GetHashCode());
    // Without a value, the hash is that of the class's full name as a string. It therefore depends
    // on the name and not on the object, and renaming the class would change it.
    EXPECT_EQ(Tarnix::String::New("TrelmEngine.ParameterDefaultAttribute")->GetHashCode(), nullA->GetHashCode())
        << ParameterDefaultAttribute::StaticClass()->GetFullName();
    // Writes both hashes to the test report; it does not influence whether the test passes.
    RecordProperty("null_hashes", std::to_string(nullA->GetHashCode()) + " " + std::to_string(nullB->GetHashCode()));
}

TEST(BootConfigDataTests, AZeroHandleIsRefused)
{
    Tarnix::Exception* raised = ScriptingTest::RaisedException([] { BootConfigData::WrapBootConfigData(nullptr); });
    ASSERT_NE(nullptr, raised);
    EXPECT_EQ(Tarnix::ArgumentException::StaticClass(), raised->GetClass());
    // Any non-null address will do as a handle here. The wrapper must keep exactly that pointer in
    // m_Ptr.
    int native = 0;
    EXPECT_EQ(&native, BootConfigData::WrapBootConfigData(&native)->m_Ptr);
}

TEST(ExperimentalPlayableTests, EqualByNodeAndVersion)
{
    int node = 0;
    // The inner braces fill the handle with a node address and a version, the outer ones the
    // playable around it. Both parts must match: the same node at version 2 is unequal, and so is
    // a null node at version 1.
    const Experimental::Playables::CameraPlayable camera{{&node, 1}};
    EXPECT_TRUE(camera.Equals({{&node, 1}}));
    EXPECT_FALSE(camera.Equals({{&node, 2}}));
    EXPECT_FALSE(camera.Equals({{nullptr, 1}}));
}

TEST(AttributeClassTests, AnEngineVersionWithoutHashesNeedsTheVersionOnlyFlag)
{
    auto* version = static_cast<EngineVersionAttribute*>(EngineVersionAttribute::StaticClass()->NewObject());
    // The flag says that the text is a version only. With false, a version that carries no hash is
    // refused.
    Tarnix::Exception* raised = ScriptingTest::RaisedException([version] { version->Ctor(Tarnix::String::New("5.0.1"), false); });
    ASSERT_NE(nullptr, raised);
    EXPECT_EQ(Tarnix::ArgumentException::StaticClass(), raised->GetClass());
    // The refused call must leave the field untouched, which shows that the check comes before the
    // store. The same object is then constructed successfully.
    EXPECT_EQ(nullptr, version->m_Version);
    version->Ctor(Tarnix::String::New("5.0.1"), true);
    EXPECT_EQ("5.0.1", ScriptingTest::Utf8(version->m_Version));

    auto* rule = static_cast<ResultTypeRuleAttribute*>(ResultTypeRuleAttribute::StaticClass()->NewObject());
    rule->Ctor(Tarnix::String::New("FirstArgument"));
    // ToString gives back the rule's text unchanged.
    EXPECT_EQ("FirstArgument", ScriptingTest::Utf8(rule->ToString()));
}
