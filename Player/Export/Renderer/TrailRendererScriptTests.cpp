// TrelmEngine.TrailRenderer from script code: the point lifetime and the widths through the
// trail's width multiplier reach its own settings record, and a gone trail raises.
#include "Platform/Tarnix/Class.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/TrailRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Scripts/Engine/Core/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <functional>

using ExportTest::RaisedBy;

namespace
{
struct TrailRendererScriptTests : ExportTest::Fixture
{
    ::TrailRenderer& NewTrail()
    {
        GameObject& go = NewGameObject("Spark");
        return *static_cast<::TrailRenderer*>(GameObjectUtility::AddComponent(go, ::TrailRenderer::GetTypeStatic()));
    }
};
} // namespace

TEST_F(TrailRendererScriptTests, TimeAndWidthsReachTheTrailsOwnSettings)
{
    ::TrailRenderer& native = NewTrail();
    Tarnix::Object* wrapper = WrapperOf(&native);
    ASSERT_TRUE(wrapper->GetClass()->HasParent(TrelmEngine::TrailRenderer::StaticClass()));
    auto* trail = static_cast<TrelmEngine::TrailRenderer*>(wrapper);
    EXPECT_EQ(5.0f, trail->GetTime());
    trail->SetTime(0.75f);
    EXPECT_EQ(0.75f, native.GetTime());

    native.GetWritableParameters().widthMultiplier = 2.0f;
    // A geometry job's snapshot of the settings stays as it was.
    LineParameters* snapshot = const_cast<LineParameters*>(&native.GetParameters());
    snapshot->AddRef();
    trail->SetStartWidth(1.0f);
    EXPECT_EQ(0.5f, native.GetParameters().widthCurve.GetKey(0).value) << "stored over the multiplier";
    EXPECT_EQ(1.0f, trail->GetStartWidth());
    EXPECT_NE(snapshot, &native.GetParameters());
    EXPECT_EQ(1.0f, snapshot->widthCurve.GetKey(0).value);
    SharedObject::Release(snapshot);

    // One key: the end width gets a key at 1 of its own.
    trail->SetEndWidth(3.0f);
    EXPECT_EQ(2, native.GetParameters().widthCurve.GetKeyCount());
    EXPECT_EQ(1.5f, native.GetParameters().widthCurve.GetKey(1).value);
    EXPECT_EQ(3.0f, trail->GetEndWidth());
    EXPECT_EQ(1.0f, trail->GetStartWidth());

    GameObjectUtility::DestroyObjectFully(&native.GetGameObject());
    const std::function<void()> calls[] = {
        [&] { trail->GetTime(); },
        [&] { trail->SetTime(1.0f); },
        [&] { trail->GetStartWidth(); },
        [&] { trail->SetStartWidth(1.0f); },
        [&] { trail->GetEndWidth(); },
        [&] { trail->SetEndWidth(1.0f); },
    };
    for (const auto& call : calls)
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy(call));
}
