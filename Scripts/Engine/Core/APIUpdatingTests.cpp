// Where the engine finds a moved or obsolete script type's replacement, and the tracked
// references' equality by native pointer.
#include "Scripts/Engine/Core/APIUpdating.h"

#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/Exception.h"
#include "Platform/Tarnix/Image.h"
#include "Platform/Tarnix/String.h"
#include "Platform/Tarnix/TypeObject.h"
#include "Scripts/Engine/Core/TrackedReference.h"
#include "TestSupport/ScriptingBackend/ScriptTestHelpers.h"

#include <gtest/gtest.h>

#include <string>

using namespace TrelmEngine;
using APIUpdating::APIUpdaterRuntimeHelpers;
using APIUpdating::MovedFromAttribute;
using Tarnix::TypeObject;

namespace
{
// Each class is an empty shell; what tells the cases apart is the attributes attached at
// registration. A distinct C++ type per case is needed because StaticClass belongs to the type.
#define TEST_TYPE(Name)                     \
    class Name : public Tarnix::Object      \
    {                                       \
        TARNIX_CLASS(Name, Tarnix::Object)  \
    };
TEST_TYPE(RedirectedWithAssembly)
TEST_TYPE(RedirectedByName)
TEST_TYPE(RedirectedIntoNamespace)
TEST_TYPE(UnclosedBracket)
TEST_TYPE(NothingAfterMarker)
TEST_TYPE(NoMarker)
TEST_TYPE(TwiceObsolete)
TEST_TYPE(Moved)
TEST_TYPE(MovedTwice)
TEST_TYPE(Unmoved)
#undef TEST_TYPE

MovedFromAttribute* MovedFrom(const char* sourceNamespace)
{
    auto* moved = static_cast<MovedFromAttribute*>(MovedFromAttribute::StaticClass()->NewObject());
    moved->Ctor(Tarnix::String::New(sourceNamespace));
    return moved;
}

void RegisterTypesOnce()
{
    // The initialiser of a function-local static runs once per process, so every test can ask for
    // types in any order without registering a class twice.
    static const bool s_Registered = [] {
        using Tarnix::ClassBuilder;
        using Tarnix::ObsoleteAttribute;
        // The expected assembly name in the tests is this one without ".dll", which is what a
        // redirection without brackets falls back to.
        Tarnix::Image* image = Tarnix::Image::Create("EngineScriptsRedirectionTests.dll");
        ClassBuilder<RedirectedWithAssembly>(image, "Old", "RedirectedWithAssembly").ClassAttribute([] {
            return ObsoleteAttribute::New("Use B instead (TrelmUpgradable) -> [Other] Ns.B");
        });
        // The extra spaces on both sides of B check the trimming; without it the class name would
        // come back with blanks in it.
        ClassBuilder<RedirectedByName>(image, "Old", "RedirectedByName").ClassAttribute([] { return ObsoleteAttribute::New("Gone (TrelmUpgradable) ->  B "); });
        // No space follows the bracket here, and the namespace has a dot of its own, so this
        // covers both the optional gap and the split at the last dot.
        ClassBuilder<RedirectedIntoNamespace>(image, "Old", "RedirectedIntoNamespace").ClassAttribute([] {
            return ObsoleteAttribute::New("(TrelmUpgradable) -> [Other]A.Deep.C");
        });
        ClassBuilder<UnclosedBracket>(image, "Old", "UnclosedBracket").ClassAttribute([] { return ObsoleteAttribute::New("(TrelmUpgradable) -> [Other Ns.B"); });
        ClassBuilder<NothingAfterMarker>(image, "Old", "NothingAfterMarker").ClassAttribute([] { return ObsoleteAttribute::New("Gone (TrelmUpgradable) ->   "); });
        ClassBuilder<NoMarker>(image, "Old", "NoMarker").ClassAttribute([] { return ObsoleteAttribute::New("Use Ns.B instead"); });
        // Either message alone would be a valid redirection. Together they make the lookup
        // ambiguous, which must give no answer instead of B or C.
        ClassBuilder<TwiceObsolete>(image, "Old", "TwiceObsolete")
            .ClassAttribute([] { return ObsoleteAttribute::New("(TrelmUpgradable) -> B"); })
            .ClassAttribute([] { return ObsoleteAttribute::New("(TrelmUpgradable) -> C"); });
        ClassBuilder<Moved>(image, "New", "Moved").ClassAttribute([] { return MovedFrom("TrelmEngine.Experimental.Rendering"); });
        ClassBuilder<MovedTwice>(image, "New", "MovedTwice").ClassAttribute([] { return MovedFrom("A"); }).ClassAttribute([] { return MovedFrom("B"); });
        ClassBuilder<Unmoved>(image, "New", "Unmoved");
        return true;
    }();
    (void)s_Registered;
}

// Registration has to come first, since the class needs its name, image and attributes before a
// type object for it is of any use to the queries.
template<class T>
TypeObject* TypeFor()
{
    RegisterTypesOnce();
    return T::StaticClass()->GetTypeObject();
}

// Spelling null out keeps a cleared answer distinct from an empty string in the compared line.
std::string Text(Tarnix::String* text)
{
    return text != nullptr ? Tarnix::Utf8Of(text) : "(null)";
}

// "found assembly namespace class" as one line, to compare in one look.
template<class Query>
std::string Answer(Query query, TypeObject* type)
{
    // The answers start as a non-null string so that "(null)" in a result proves the query cleared
    // them; had they started null, a query that forgot to do so would still pass.
    Tarnix::String* placeholder = Tarnix::String::New("stale");
    Tarnix::String* assembly = placeholder;
    Tarnix::String* nsp = placeholder;
    Tarnix::String* klass = placeholder;
    const bool found = query(type, assembly, nsp, klass);
    return std::string(found ? "true " : "false ") + Text(assembly) + " " + Text(nsp) + " " + Text(klass);
}
} // namespace

// Covers the three shapes that succeed (assembly and namespace, class alone, dotted namespace) and
// the ways to fail: a bracket left open, nothing after the marker, no marker, two attributes and
// no attribute.
TEST(APIUpdaterTests, ObsoleteRedirectionsNameTheReplacement)
{
    const struct
    {
        TypeObject* type;
        const char* expected;
    } cases[] = {
        {TypeFor<RedirectedWithAssembly>(), "true Other Ns B"},
        {TypeFor<RedirectedByName>(), "true EngineScriptsRedirectionTests Old B"}, // the type's own assembly and namespace
        {TypeFor<RedirectedIntoNamespace>(), "true Other A.Deep C"},               // up to the last dot
        {TypeFor<UnclosedBracket>(), "false (null) (null) (null)"},
        {TypeFor<NothingAfterMarker>(), "false (null) (null) (null)"},
        {TypeFor<NoMarker>(), "false (null) (null) (null)"},
        {TypeFor<TwiceObsolete>(), "false (null) (null) (null)"},
        {TypeFor<Unmoved>(), "false (null) (null) (null)"},
    };
    // All rows share one expectation, so the class name is added to the failure text to show which
    // row broke.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Answer(&APIUpdaterRuntimeHelpers::GetObsoleteTypeRedirection, c.type)) << Tarnix::GetClassFromTypeObject(c.type)->GetName();
}

TEST(APIUpdaterTests, MovedFromDataComesFromTheOneAttribute)
{
    // The class and the assembly come back null although the query succeeded: the namespace
    // constructor leaves them unset, and null there means the part did not change.
    EXPECT_EQ("true (null) TrelmEngine.Experimental.Rendering (null)", Answer(&APIUpdaterRuntimeHelpers::GetMovedFromAttributeDataForType, TypeFor<Moved>()));
    EXPECT_EQ("false (null) (null) (null)", Answer(&APIUpdaterRuntimeHelpers::GetMovedFromAttributeDataForType, TypeFor<MovedTwice>()));
    EXPECT_EQ("false (null) (null) (null)", Answer(&APIUpdaterRuntimeHelpers::GetMovedFromAttributeDataForType, TypeFor<Unmoved>()));

    // Reads the flags straight from the attribute, since the query does not report them.
    MovedFromAttribute* moved = MovedFrom("Ns");
    EXPECT_TRUE(moved->m_NamespaceHasChanged);
    EXPECT_FALSE(moved->m_ClassHasChanged);
    EXPECT_FALSE(moved->m_AssemblyHasChanged);
    EXPECT_TRUE(moved->m_AutoUpdateAPI);
    // Also relies on String::New giving null for null text, so that the constructor sees no
    // namespace at all.
    EXPECT_FALSE(MovedFrom(nullptr)->m_NamespaceHasChanged);
}

TEST(APIUpdaterTests, ANullTypeRaisesNullReference)
{
    // Both queries have the same signature, which lets one list hold them and one loop check them.
    for (auto query : {&APIUpdaterRuntimeHelpers::GetObsoleteTypeRedirection, &APIUpdaterRuntimeHelpers::GetMovedFromAttributeDataForType})
    {
        Tarnix::Exception* raised = ScriptingTest::RaisedException([query] { Answer(query, nullptr); });
        // ASSERT rather than EXPECT: it leaves the test when nothing was raised, so the next line
        // does not read through a null pointer.
        ASSERT_NE(nullptr, raised);
        EXPECT_EQ(Tarnix::NullReferenceException::StaticClass(), raised->GetClass());
    }
}

TEST(TrackedReferenceTests, EqualByPointerAndZeroEqualsNull)
{
    // Supplies a real, non-null address to compare; the test uses the address and not the value.
    int record = 0;
    auto make = [](void* pointer) {
        auto* reference = static_cast<TrackedReference*>(TrackedReference::StaticClass()->NewObject());
        reference->m_Ptr = pointer;
        return reference;
    };
    // Two separate objects over one pointer, so a comparison by object identity would fail the
    // first row.
    TrackedReference* const first = make(&record);
    TrackedReference* const second = make(&record);
    TrackedReference* const zero = make(nullptr);
    // A null reference counts as one whose pointer is zero, on either side of the operator; the
    // mirrored rows check that the order of operands does not matter.
    const struct
    {
        TrackedReference* x;
        TrackedReference* y;
        bool equal;
    } cases[] = {
        {first, second, true}, {first, zero, false}, {zero, nullptr, true}, {nullptr, zero, true}, {first, nullptr, false}, {nullptr, nullptr, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.equal, TrackedReference::op_Equality(c.x, c.y));
    EXPECT_TRUE(first->Equals(second));
    // Equal objects must hash alike, or a hash container would look for the second in the wrong
    // bucket.
    EXPECT_EQ(first->GetHashCode(), second->GetHashCode());
    // Another class counts as null: only a zero pointer equals it.
    EXPECT_FALSE(first->Equals(Tarnix::String::New("x")));
    // The string is not a TrackedReference and so is compared as if it were null, which matches
    // the zero pointer here and did not match the real one above.
    EXPECT_TRUE(zero->Equals(Tarnix::String::New("x")));
}
