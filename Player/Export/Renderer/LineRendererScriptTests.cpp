// TrelmEngine.LineRenderer from script code: the start and end colours reach the first and last
// keys of the line's own colour gradient through 8 bits (a shared settings record is copied
// first), SetColors sets both, and a gone line raises.
#include "Platform/Tarnix/Class.h"
#include "Player/Export/ExportTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer/LineParameters.h"
#include "Runtime/Graphics/Renderer/LineRenderer.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Scripts/Engine/Core/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <functional>

using ExportTest::RaisedBy;

namespace
{
struct LineRendererScriptTests : ExportTest::Fixture
{
    ::LineRenderer& NewLine()
    {
        GameObject& go = NewGameObject("Line");
        return *static_cast<::LineRenderer*>(GameObjectUtility::AddComponent(go, ::LineRenderer::GetTypeStatic()));
    }
};

void ExpectKey(const ColorRGBAf& key, float r, float g, float b, float a)
{
    EXPECT_EQ(r, key.r);
    EXPECT_EQ(g, key.g);
    EXPECT_EQ(b, key.b);
    EXPECT_EQ(a, key.a);
}
} // namespace

TEST_F(LineRendererScriptTests, TheEndColoursGoIntoTheGradientsFirstAndLastKeys)
{
    ::LineRenderer& native = NewLine();
    Tarnix::Object* wrapper = WrapperOf(&native);
    ASSERT_TRUE(wrapper->GetClass()->HasParent(TrelmEngine::LineRenderer::StaticClass()));
    auto* line = static_cast<TrelmEngine::LineRenderer*>(wrapper);

    // A geometry job's snapshot of the settings stays as it was.
    LineParameters* snapshot = const_cast<LineParameters*>(&native.GetParameters());
    snapshot->AddRef();
    // Clamped to 0..1 and kept to 8 bits: 0.5 is 128/255.
    line->SetStartColor(TrelmEngine::Color{2.0f, -1.0f, 0.5f, 1.0f});
    const Gradient& gradient = native.GetParameters().colorGradient;
    ExpectKey(gradient.keys[0], 1.0f, 0.0f, 128 / 255.0f, 1.0f);
    EXPECT_NE(snapshot, &native.GetParameters());
    ExpectKey(snapshot->colorGradient.keys[0], 1.0f, 1.0f, 1.0f, 1.0f);
    SharedObject::Release(snapshot);

    // The default gradient has two keys of each kind: the end is the second.
    line->SetEndColor(TrelmEngine::Color{0.0f, 0.25f, 1.0f, 0.5f});
    ASSERT_EQ(2, gradient.m_NumColorKeys);
    ExpectKey(gradient.keys[1], 0.0f, 64 / 255.0f, 1.0f, 128 / 255.0f);
    ExpectKey(gradient.keys[0], 1.0f, 0.0f, 128 / 255.0f, 1.0f);

    line->SetColors(TrelmEngine::Color{0.0f, 0.0f, 0.0f, 1.0f}, TrelmEngine::Color{1.0f, 1.0f, 1.0f, 0.0f});
    ExpectKey(gradient.keys[0], 0.0f, 0.0f, 0.0f, 1.0f);
    ExpectKey(gradient.keys[1], 1.0f, 1.0f, 1.0f, 0.0f);

    GameObjectUtility::DestroyObjectFully(&native.GetGameObject());
    const std::function<void()> calls[] = {
        [&] { line->SetStartColor(TrelmEngine::Color{}); },
        [&] { line->SetEndColor(TrelmEngine::Color{}); },
    };
    for (const auto& call : calls)
        EXPECT_EQ("System.NullReferenceException: ", RaisedBy(call));
}
