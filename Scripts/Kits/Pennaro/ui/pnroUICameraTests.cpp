// UI cameras (registration, perspective rule, filtered layers) and the base item control.
#include "Platform/Tarnix/Collector.h"
#include "Platform/Tarnix/List.h"
#include "Scripts/Engine/Core/Camera.h"
#include "Scripts/Kits/Pennaro/ui/UITestSupport.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIBaseItemControl.h"
#include "Scripts/Kits/Pennaro/ui/pnroUICamera.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIItem.h"
#include "Scripts/Kits/Pennaro/ui/pnroUIManager.h"

#include <gtest/gtest.h>

namespace PennaroTest
{
using Pennaro::pnroUICamera;
using Pennaro::pnroUIManager;
using Strings = std::vector<std::string>;

namespace
{
// Counts registrations in the manager's own static list, so the tests see duplicates and leftovers
// as well as presence.
class UICameraTests : public UIFixture
{
protected:
    // A UI camera of the kind added to an inactive object (with or without an engine camera),
    // then activated.
    pnroUICamera* Add(const char* name, bool perspective, int32_t kind, bool withCamera = true)
    {
        TE::GameObject* object = nullptr;
        if (withCamera)
        {
            TE::Camera* camera = NewEngineCamera(name);
            camera->SetOrthographic(!perspective);
            object = camera->GetGameObject();
        }
        else
        {
            object = NewWrapped(name);
        }
        // Inactive while the component is added, because OnEnable reads rayCastKind. On an active
        // object it would judge the camera by the default kind before the next line could set it.
        object->SetActive(false);
        auto* ui = object->AddComponent<pnroUICamera>();
        ui->rayCastKind = static_cast<Pennaro::pnroRayCastKind>(kind);
        object->SetActive(true);
        return ui;
    }

    int32_t Registered()
    {
        // The list is a static field read without going through a manager method, so the class has
        // to be initialized first.
        pnroUIManager::StaticClass()->EnsureInitialized();
        return pnroUIManager::registeredCameras->Count();
    }
};
} // namespace

TEST_F(UICameraTests, PerspectiveCamerasRegisterForRaysAndRefusePointTests)
{
    // Kind 0 is PhysicsRay3D and 1 is PhysicsPoint2D.
    const struct
    {
        const char* name;
        bool perspective;
        int32_t kind;
        bool withCamera;
        bool registers;
    } cases[] = {
        {"perspective ray", true, 0, true, true},
        {"perspective point", true, 1, true, false},
        {"orthographic point", false, 1, true, true},
        {"no camera", false, 0, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cameras of earlier cases stay registered, so each case compares with the counts just
        // before it: the list goes 0 to 1, stays at 1, goes to 2 and stays at 2, while the errors
        // end at 2.
        const int32_t before = Registered();
        const size_t errorsBefore = Errors().size();
        pnroUICamera* ui = Add(c.name, c.perspective, c.kind, c.withCamera);
        EXPECT_EQ(before + (c.registers ? 1 : 0), Registered());
        EXPECT_EQ(c.registers, ui->GetEnabled()) << "a refused camera switches itself off";
        EXPECT_EQ(errorsBefore + (c.registers ? 0 : 1), Errors().size());
    }
}

TEST_F(UICameraTests, FilteredLayersAreTheMaskAndTheCullingMask)
{
    pnroUICamera* ui = Add("UI", false, 0);
    // The default mask of -1 AND 0x0F0F leaves 0x0F0F; with 0x00FF only the low four bits are in
    // both masks, giving 0x000F.
    ui->HostCamera()->SetCullingMask(0x0F0F);
    EXPECT_EQ(0x0F0F, ui->FilteredLayers()) << "all layers by default";
    ui->SetRayCastLayers(0x00FF);
    EXPECT_EQ(0x000F, ui->FilteredLayers());
    EXPECT_EQ(Pennaro::pnroRayCastKind::PhysicsRay3D, ui->RayCastKind());
}

TEST_F(UICameraTests, ARegistrationPerEnableAndOneRemovalPerDisable)
{
    pnroUICamera* ui = Add("UI", false, 0);
    EXPECT_EQ(1, Registered());
    // The manager does not filter duplicates. Enabling has listed the camera once and this call
    // lists it again; disabling takes out one entry, so the camera is still listed while disabled,
    // and enabling brings the count back to 2.
    pnroUIManager::AddUICamera(ui);
    EXPECT_EQ(2, Registered()) << "listed twice";
    ui->SetEnabled(false);
    EXPECT_EQ(1, Registered()) << "the first occurrence goes";
    ui->SetEnabled(true);
    EXPECT_EQ(2, Registered());
}

TEST_F(UICameraTests, TheManagersStartConvertsItsLegacyCameraOrReportsNoCamera)
{
    pnroUIManager* manager = pnroUIManager::Shared();
    // Start is called by hand, here and below, so the test decides what exists at each call.
    manager->Start();
    ASSERT_EQ(1u, Errors().size()) << "no UI camera exists";

    TE::Camera* legacy = NewEngineCamera("Legacy");
    manager->set_LegacyCamera(legacy);
    // An arbitrary mask that has to turn up as rayCastLayers on the converted camera.
    manager->legacyCameraLayers = 12;
    manager->Start();
    EXPECT_EQ(nullptr, manager->get_LegacyCamera());
    auto* converted = legacy->GetGameObject()->GetComponent<pnroUICamera>();
    ASSERT_NE(nullptr, converted);
    EXPECT_EQ(12, converted->rayCastLayers);
    EXPECT_EQ(1, Registered());
    // The count is still the one error from the first Start, so the second added none.
    EXPECT_EQ(1u, Errors().size()) << "a camera exists now";
}

TEST_F(UICameraTests, AnItemsStartMakesTheManagerAndFindsItsEnclosingItem)
{
    Pennaro::pnroUIItem* outer = NewItem("Outer");
    // The inner item is a child of the outer one, but it was not marked as nested when it woke, so
    // the search for an enclosing item is left to Start.
    Pennaro::pnroUIItem* inner = NewItem("Inner", outer->GetGameObject());
    EXPECT_EQ(nullptr, inner->get_EnclosingItem()) << "not nested when it woke";
    inner->set_IsNestedItem(true);
    // Marking the item as nested does not create the manager; Start does.
    EXPECT_EQ(nullptr, pnroUIManager::SharedIfPresent());
    inner->Start();
    EXPECT_TRUE(Alive(pnroUIManager::SharedIfPresent()));
    EXPECT_EQ(outer, inner->get_EnclosingItem());
    EXPECT_TRUE(Errors().empty());
}

TEST_F(UICameraTests, TheBaseControlSendsItsMessagesThroughTheBoundItem)
{
    TE::GameObject* host = NewWrapped("Control");
    auto* control = host->AddComponent<Pennaro::pnroUIBaseItemControl>();
    TE::GameObject* target = NewWrapped("Target");
    target->AddComponent<UIReceiver>();
    control->set_MessageTarget(target);
    EXPECT_EQ(nullptr, control->get_MessageTarget()) << "ignored without a bound item";
    control->SendNamedMessage(Text("Tapped"), nullptr);
    EXPECT_TRUE(Take().empty());

    Pennaro::pnroUIItem* item = NewItem("Item");
    // The field belongs to a collected object, so the test writes it through the collector as the
    // production setters do.
    Tarnix::Collector::StoreReference(&control->boundItem, item);
    control->set_MessageTarget(target);
    EXPECT_EQ(target, item->notifyTarget);
    // The receiver records its object's name, the message and the argument's name, which gives
    // "Target Tapped Item". The empty name after it must add no second record.
    control->SendNamedMessage(Text("Tapped"), item);
    control->SendNamedMessage(Text(""), item);
    EXPECT_EQ((Strings{"Target Tapped Item"}), Take()) << "an empty name sends nothing";
    // A find result of 0 means that the raised text begins with the exception's name.
    EXPECT_EQ(0u, Raised([&] { control->SendNamedMessage(nullptr, item); }).find("System.NullReferenceException"));

    Pennaro::pnroUIBaseItemControl::SetActiveState(target, false);
    EXPECT_FALSE(target->GetActiveSelf());
    // There is nothing to compare here: the call passes if it returns without raising.
    Pennaro::pnroUIBaseItemControl::SetActiveStateIfAlive(nullptr, true);
    EXPECT_EQ(0u, Raised([] { Pennaro::pnroUIBaseItemControl::SetActiveState(nullptr, true); }).find("System.NullReferenceException"));
}
} // namespace PennaroTest
