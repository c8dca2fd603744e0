/*
 * Puts canvas, canvas renderer and canvas group components on a game object and fills in their
 * stored values. The canvas and group adders check the values first, so a refused value returns
 * null before a component is added; the renderer's single flag needs no check. Each adder then
 * asks GameObjectUtility for the component and, on null, logs the error text against the game
 * object's instance ID. Values are stored only on a component that was really added.
 */
#include "Tools/DataBuilder/CanvasWriter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"

#include <cmath>

#define TRELM_LOG_SOURCE "Tools/DataBuilder/CanvasWriter.cpp"

// The fields are tested in order and the first bad one gives the reason, so values with several
// bad fields report just one. The text names no object; AddCanvas puts the name in its log line.
core::string CheckCanvasValues(const UI::CanvasStoredValues& v)
{
    if (v.renderMode < 0 || v.renderMode > 2)
        return core::string("the render mode must be 0 (overlay), 1 (camera) or 2 (world)");
    if (!std::isfinite(v.planeDistance))
        return core::string("the plane distance must be finite");
    // Written as a negated range so that NaN is refused too: both comparisons are false for it,
    // while size < 0 || size > 1 would let it through.
    if (!(v.sortingBucketNormalizedSize >= 0 && v.sortingBucketNormalizedSize <= 1))
        return core::string("the sorting bucket size must be 0 to 1");
    if (v.additionalShaderChannelsFlag < 0 || v.additionalShaderChannelsFlag > 31)
        return core::string("the additional shader channels must be 0 to 31");
    return core::string();
}

UI::Canvas* AddCanvas(GameObject& gameObject, const UI::CanvasStoredValues& values)
{
    const core::string refused = CheckCanvasValues(values);
    if (!refused.empty())
    {
        TRELM_ERROR_OBJECT(gameObject.GetInstanceID(), "The canvas of '%s' is not written: %s", gameObject.GetName(), refused.c_str());
        return nullptr;
    }
    core::string error;
    Transform* transform = gameObject.GetTransformPtr();
    // A rect transform already in place is kept. The null test comes first so that IsDerivedFrom
    // is not called without a transform, and the canvas is added only after this step.
    if ((transform == nullptr || !transform->IsDerivedFrom(UI::RectTransform::GetTypeStatic())) &&
        GameObjectUtility::AddComponent(gameObject, UI::RectTransform::GetTypeStatic(), nullptr, &error) == nullptr)
    {
        TRELM_ERROR_OBJECT(gameObject.GetInstanceID(), "The canvas of '%s' is not written: %s", gameObject.GetName(), error.c_str());
        return nullptr;
    }
    UI::Canvas* canvas = static_cast<UI::Canvas*>(GameObjectUtility::AddComponent(gameObject, UI::Canvas::GetTypeStatic(), nullptr, &error));
    if (canvas == nullptr)
    {
        TRELM_ERROR_OBJECT(gameObject.GetInstanceID(), "The canvas of '%s' is not written: %s", gameObject.GetName(), error.c_str());
        return nullptr;
    }
    canvas->SetStoredValues(values);
    return canvas;
}

UI::CanvasRenderer* AddCanvasRenderer(GameObject& gameObject, bool cullTransparentMesh)
{
    core::string error;
    UI::CanvasRenderer* renderer =
        static_cast<UI::CanvasRenderer*>(GameObjectUtility::AddComponent(gameObject, UI::CanvasRenderer::GetTypeStatic(), nullptr, &error));
    if (renderer == nullptr)
    {
        TRELM_ERROR_OBJECT(gameObject.GetInstanceID(), "The canvas renderer of '%s' is not written: %s", gameObject.GetName(), error.c_str());
        return nullptr;
    }
    renderer->SetCullTransparentMesh(cullTransparentMesh);
    return renderer;
}

UI::CanvasGroup* AddCanvasGroup(GameObject& gameObject, const CanvasGroupStoredValues& values)
{
    // NaN fails both comparisons and is refused like 1.5 or -0.25.
    if (!(values.alpha >= 0 && values.alpha <= 1))
    {
        TRELM_ERROR_OBJECT(gameObject.GetInstanceID(), "The canvas group of '%s' is not written: the alpha must be 0 to 1", gameObject.GetName());
        return nullptr;
    }
    core::string error;
    UI::CanvasGroup* group = static_cast<UI::CanvasGroup*>(GameObjectUtility::AddComponent(gameObject, UI::CanvasGroup::GetTypeStatic(), nullptr, &error));
    if (group == nullptr)
    {
        TRELM_ERROR_OBJECT(gameObject.GetInstanceID(), "The canvas group of '%s' is not written: %s", gameObject.GetName(), error.c_str());
        return nullptr;
    }
    group->SetAlpha(values.alpha);
    group->SetStoredSwitches(values.interactable, values.blocksRaycasts, values.ignoreParentGroups);
    return group;
}
