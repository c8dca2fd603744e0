// The engine's add path over the real attribute classes: a required component is added before the
// script that needs it, and a one-per-object script refuses a second copy with the engine's message.
#include "Platform/Tarnix/Array.h"
#include "Platform/Tarnix/ClassBuilder.h"
#include "Platform/Tarnix/GameImage.h"
#include "Platform/Tarnix/Image.h"
#include "Scripts/Engine/Core/Attributes.h"
#include "Scripts/Engine/Core/EngineObjectsTestScripts.h"
#include "Scripts/Engine/Physics2D/Physics2DComponents.h"
#include "TestSupport/Core/TestLogCapture.h"

#include <gtest/gtest.h>

using namespace EngineObjectsTest;
namespace TE = TrelmEngine;

namespace
{
// The class body holds no rule; its need for a BoxCollider2D is attached in SetUp, when the class
// is registered.
class NeedsABox : public TE::MonoBehaviour
{
    TARNIX_CLASS(NeedsABox, TE::MonoBehaviour)
};

class OnlyOne : public TE::MonoBehaviour
{
    TARNIX_CLASS(OnlyOne, TE::MonoBehaviour)
};

struct AttributeRulesTests : Fixture
{
    void SetUp() override
    {
        Fixture::SetUp();
        // The initialiser of a function-local static runs once per process, so both classes are
        // registered a single time although SetUp runs before each test.
        static const bool s_Registered = [] {
            Tarnix::Image* game = Tarnix::Image::Find(Tarnix::kGameImageFileName);
            // RequireComponent carries an argument, so a lambda builds it; the marker on OnlyOne
            // has none and is named by its type alone.
            Tarnix::ClassBuilder<NeedsABox>(game, "Game", "NeedsABox").ClassAttribute([] { return TE::RequireComponent::New(TE::BoxCollider2D::StaticClass()); });
            Tarnix::ClassBuilder<OnlyOne>(game, "Game", "OnlyOne").ClassAttribute<TE::DisallowMultipleComponent>();
            return true;
        }();
        (void)s_Registered;
    }
};
} // namespace

TEST_F(AttributeRulesTests, ARequiredColliderIsAddedFirst)
{
    TE::GameObject* host = NewWrapped("host");
    TestLogCapture log;
    NeedsABox* needy = Add<NeedsABox>(host);
    ASSERT_NE(nullptr, needy);
    Tarnix::ArrayOf<TE::Component*>* components = host->GetComponents<TE::Component>();
    ASSERT_EQ(3, components->GetLength()); // the transform, the collider, the script
    // The collider at index 1 and the script at index 2 show the order of adding: the requirement
    // went in before the script that asked for it.
    EXPECT_EQ(TE::BoxCollider2D::StaticClass(), (*components)[1]->GetClass());
    EXPECT_EQ(needy, (*components)[2]);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(AttributeRulesTests, ASecondOneOfAKindIsRefused)
{
    TE::GameObject* host = NewWrapped("host");
    ASSERT_NE(nullptr, Add<OnlyOne>(host));
    // Capture starts after the first, accepted add, so the one message counted below belongs to
    // the refusal.
    TestLogCapture log;
    EXPECT_EQ(nullptr, Add<OnlyOne>(host));
    ASSERT_EQ(1u, log.Count());
    EXPECT_NE(std::string::npos, log.Messages()[0].find("Can't add 'OnlyOne' to host because a 'OnlyOne' is already added to the game object!")) << log.Messages()[0];
    // The transform and the first OnlyOne: the refused copy leaves no component behind.
    EXPECT_EQ(2, host->GetComponents<TE::Component>()->GetLength());
}
