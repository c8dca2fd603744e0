/*
 * Drives the raycast kind through the C interface that plug-ins look up in the registry, so the
 * entries and the classes behind them are checked together. One test works on a hit list that
 * stands alone, first growing and shrinking it and then offering refused arguments. The other
 * creates a subsystem through the fixture and looks at which provider it holds after each
 * registration.
 */
#include "Modules/XR/Subsystems/Raycast/XRRaycastSubsystem.h"
#include "Modules/XR/Subsystems/XRKindTestFixture.h"
#include "Modules/XR/XRInterfaceGUIDs.h"
#include "Runtime/PluginInterface/PluginInterface.h"

#include <gtest/gtest.h>

namespace
{
    const XRRaycastInterface& RaycastInterface()
    {
        // The result is dereferenced at once, so the raycast interface must be registered before
        // the first call.
        return *static_cast<const XRRaycastInterface*>(GetPluginInterfaceRegistry()->LookUpInterfaceByHalves(kXRRaycastInterfaceGUID.high, kXRRaycastInterfaceGUID.low));
    }

    int32_t FakeRaycast(XRSubsystemHandle, void*, const void*, XRRaycastHitList*) { return 0; }

    class XRRaycastSubsystemTests : public XRKindTest::KindFixture
    {
    };
}

TEST_F(XRRaycastSubsystemTests, HitListsGrowZeroedAndKeepWhatTheyHad)
{
    XRRaycastHitList list;
    XRRaycastHit* hits = RaycastInterface().SetRaycastHitCount(&list, 2);
    ASSERT_NE(nullptr, hits);
    hits[1].distance = 4;
    // Growing may move the records, so the returned pointer replaces the old one.
    hits = RaycastInterface().SetRaycastHitCount(&list, 3);
    EXPECT_EQ(4.0f, hits[1].distance) << "records below the old size are kept";
    EXPECT_EQ(0.0f, hits[2].distance);
    XRRaycastHit* appended = RaycastInterface().AppendRaycastHits(&list, 2);
    // The list holds 3 hits here, so the appended block starts at index 3 and ends at a size of 5.
    EXPECT_EQ(list.hits.data() + 3, appended);
    EXPECT_EQ(0, appended[1].hitType);
    EXPECT_EQ(5u, list.hits.size());
    RaycastInterface().SetRaycastHitCount(&list, 1);
    EXPECT_EQ(1u, list.hits.size());

    EXPECT_EQ(nullptr, RaycastInterface().SetRaycastHitCount(nullptr, 1));
    EXPECT_EQ(nullptr, RaycastInterface().AppendRaycastHits(nullptr, 1));
    EXPECT_EQ(nullptr, RaycastInterface().SetRaycastHitCount(&list, XRRaycastHitList::kMaxHits + 1));
    // The limit applies to the total: the 1 hit left plus 65536 would make 65537.
    EXPECT_EQ(nullptr, RaycastInterface().AppendRaycastHits(&list, XRRaycastHitList::kMaxHits));
    EXPECT_EQ(1u, list.hits.size()) << "refused counts change nothing";
}

TEST_F(XRRaycastSubsystemTests, ARegistrationWithoutTheQueryRestoresTheDefault)
{
    XRRaycastSubsystem* raycasts = Create<XRRaycastSubsystem>("raycasts");
    ASSERT_NE(nullptr, raycasts);
    int userData = 0;
    const XRRaycastProvider provider = {&userData, &FakeRaycast};
    EXPECT_EQ(0, RaycastInterface().RegisterRaycastProvider(raycasts->GetHandle(), &provider));
    EXPECT_EQ(&userData, raycasts->GetProvider().userData);
    const XRRaycastProvider none = {&userData, nullptr};
    // Refused with 2, yet the earlier provider is gone: its user data is null and the default
    // query answers 1.
    EXPECT_EQ(2, RaycastInterface().RegisterRaycastProvider(raycasts->GetHandle(), &none));
    EXPECT_EQ(nullptr, raycasts->GetProvider().userData);
    EXPECT_EQ(1, raycasts->GetProvider().raycast(raycasts->GetHandle(), nullptr, nullptr, nullptr));
    EXPECT_EQ(2, RaycastInterface().RegisterRaycastProvider(nullptr, &provider));
    EXPECT_EQ(0, raycasts->Start());
    raycasts->Stop();
}
