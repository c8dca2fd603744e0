// The internal-call table, resolution by signature and the typed call sites.
#include "Platform/Tarnix/Class.h"
#include "Platform/Tarnix/InternalCalls.h"
#include "Platform/Tarnix/RuntimeTestTypes.h"

#include <gtest/gtest.h>

namespace
{
using namespace Tarnix;

// Each site links itself into the global list as it is constructed, so VerifyInternalCallSites
// sees it even if no test has called it.
InternalCallSite<int32_t(int32_t, int32_t)> s_Add("Game.Native::Add(System.Int32,System.Int32)");
InternalCallSite<float(float)> s_ScaleSingle("Game.Native::Scale(System.Single)");
// The text alone selects the function. The C++ type is float here although the key says
// System.Double, so the function registered under that key must take and return float.
InternalCallSite<float(float)> s_ScaleDouble("Game.Native::Scale(System.Double)");
InternalCallSite<int32_t()> s_Inner("Game.Native/Inner::Get()");
InternalCallSite<int32_t(int32_t)> s_Pending("Game.Native::Pending(System.Int32)");
// Never registered: the one site that VerifyInternalCallSites must report.
InternalCallSite<void(int32_t)> s_Missing("Game.Native::Missing(System.Int32)");

TEST(InternalCallTests, ResolvesBySignatureThenByName)
{
    EXPECT_NE(ResolveInternalCall("Game.Native::Add"), nullptr);
    // With no entry for the full signature, the lookup falls back to the text before "(" and
    // reaches the same function.
    EXPECT_EQ(ResolveInternalCall("Game.Native::Add(System.Int32,System.Int32)"), ResolveInternalCall("Game.Native::Add"));
    EXPECT_NE(ResolveInternalCall("Game.Native::Scale(System.Double)"), ResolveInternalCall("Game.Native::Scale(System.Single)"))
        << "an overload registered by its signature wins over the shared name";
    EXPECT_EQ(ResolveInternalCall("Game.Native::Missing(System.Int32)"), nullptr);
    // Keys are compared whole, so a prefix of a registered name finds nothing.
    EXPECT_EQ(ResolveInternalCall("Game.Native::Ad"), nullptr);
    EXPECT_EQ(ResolveInternalCall(nullptr), nullptr);
}

TEST(InternalCallTests, CallSitesCallTheRegisteredFunctions)
{
    EXPECT_EQ(s_Add(2, 3), 5);
    EXPECT_FLOAT_EQ(s_ScaleSingle(1.5f), 3.0f);
    // The same input gives 3.0 above and 4.5 here, which proves that the two overload keys lead to
    // different functions.
    EXPECT_FLOAT_EQ(s_ScaleDouble(1.5f), 4.5f);
    EXPECT_EQ(s_Inner(), 7) << "nested classes as Outer/Inner";
}

TEST(InternalCallTests, MissingCallRaisesMissingMethodExceptionNamingTheSignature)
{
    try
    {
        // Resolution happens at the call, not when the site is constructed, so the exception comes
        // from here and FAIL is not reached.
        s_Missing(1);
        FAIL() << "resolved a call that is not registered";
    }
    catch (const ManagedException& raised)
    {
        Exception* exception = raised.As<MissingMethodException>();
        ASSERT_NE(exception, nullptr);
        EXPECT_NE(TarnixTest::ToUtf8(exception->GetMessage()).find("Game.Native::Missing(System.Int32)"), std::string::npos);
    }
}

TEST(InternalCallTests, APlaceholderRaisesNotImplementedAtEveryCall)
{
    // Two rounds are needed: had the site kept the placeholder after the first, the second would
    // call it and reach FAIL.
    for (int call = 0; call < 2; ++call)
    {
        try
        {
            s_Pending(1);
            FAIL() << "a placeholder returned";
        }
        catch (const ManagedException& raised)
        {
            Exception* exception = raised.As<NotImplementedException>();
            ASSERT_NE(exception, nullptr);
            EXPECT_EQ(TarnixTest::ToUtf8(exception->GetMessage()), "Game.Native::Pending is not implemented yet");
        }
    }
}

TEST(InternalCallTests, EverySiteIsListedAndOnlyTheMissingOneFails)
{
    int sites = 0;
    for (InternalCallSiteBase* site = InternalCallSiteBase::GetFirst(); site; site = site->GetNext())
        ++sites;
    // A lower bound, because other files linked into the test program may define sites of their
    // own.
    EXPECT_GE(sites, 5);
    TarnixTest::LogCapture log;
    // s_Pending is not counted, since a placeholder does resolve. The exact 1 also requires that
    // no other site in the program is unresolved.
    EXPECT_EQ(VerifyInternalCallSites(), 1);
    EXPECT_TRUE(log.Contains("Game.Native::Missing(System.Int32)"));
}

TEST(InternalCallTests, TableIsFilledBeforeStartUpOnly)
{
    // The table is sealed by the time tests run, so these attempts were made earlier and only
    // their results are checked here.
    const TarnixTest::EarlyRegistrations& early = TarnixTest::GetEarlyRegistrations();
    EXPECT_TRUE(early.duplicateSameFunction) << "registering the same pair again is harmless";
    EXPECT_FALSE(early.duplicateOtherFunction) << "a second function for one name is refused";
    EXPECT_EQ(s_Add(5, 3), 8) << "the first registration stays";
    EXPECT_FALSE(early.malformed) << "a name without \"::\"";

    TarnixTest::LogCapture log;
    // Name and function are both well formed, so only the seal can be the reason for the refusal.
    EXPECT_FALSE(AddInternalCall("Game.Native::Late", reinterpret_cast<const void*>(&ResolveInternalCall)));
    EXPECT_TRUE(log.Contains("after start-up"));
    EXPECT_EQ(ResolveInternalCall("Game.Native::Late"), nullptr);
}
} // namespace
