#include "Player/Export/Transform/TransformExport.h"

#include "Player/Export/InternalCallBindings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Player/Export/Marshalling/Marshalling.h"
#include "Player/Export/Marshalling/ScriptingObjectOfType.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrapperNativePtr.h"
#include "Runtime/ScriptingBackend/Tarnix/ScriptingApi_Tarnix.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Logging/LogTiers.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>

#define TRELM_LOG_SOURCE "Runtime/Export/Transform/TransformExport"

using Marshalling::ScriptingBool;

namespace
{
    const char* const kTransformExportFile = "Runtime/Export/Transform/TransformExport";

    Transform& SelfTransform(ScriptingObjectPtr self)
    {
        return *ScriptingObjectOfType<Transform>(self).GetPtr();
    }

    UI::RectTransform& SelfRectTransform(ScriptingObjectPtr self)
    {
        return *ScriptingObjectOfType<UI::RectTransform>(self).GetPtr();
    }

    // A script's NaN or infinity would spread through the hierarchy into layout, rendering and
    // physics: the setter keeps its old value and says so once.
    bool AcceptFinite(const Object& target, const float* values, int count, const char* property)
    {
        for (int i = 0; i < count; ++i)
            if (!std::isfinite(values[i]))
            {
                TRELM_WARNING_OBJECT(target.GetInstanceID(), "%s was given a value that is not finite (NaN or infinity); it keeps its value.", property);
                return false;
            }
        return true;
    }
    bool AcceptFinite(const Object& target, const Vector3f& v, const char* property)
    {
        const float values[] = {v.x, v.y, v.z};
        return AcceptFinite(target, values, 3, property);
    }
    bool AcceptFinite(const Object& target, const Quaternionf& q, const char* property)
    {
        const float values[] = {q.x, q.y, q.z, q.w};
        return AcceptFinite(target, values, 4, property);
    }
    bool AcceptFinite(const Object& target, const Vector2f& v, const char* property)
    {
        const float values[] = {v.x, v.y};
        return AcceptFinite(target, values, 2, property);
    }

    // --- TrelmEngine.Transform: values ----------------------------------------------------------

    void Bind_Transform_get_position_Injected(ScriptingObjectPtr self, Vector3f* result)
    {
        Marshalling::CopyInjectedResult(SelfTransform(self).GetPosition(), result);
    }

    void Bind_Transform_set_position_Injected(ScriptingObjectPtr self, const Vector3f* position)
    {
        Transform& transform = SelfTransform(self);
        const Vector3f value = Marshalling::ReadInjectedArgument<Vector3f>(position);
        if (AcceptFinite(transform, value, "Transform.position"))
            transform.SetPosition(value);
    }

    void Bind_Transform_get_localPosition_Injected(ScriptingObjectPtr self, Vector3f* result)
    {
        Marshalling::CopyInjectedResult(SelfTransform(self).GetLocalPosition(), result);
    }

    void Bind_Transform_set_localPosition_Injected(ScriptingObjectPtr self, const Vector3f* position)
    {
        Transform& transform = SelfTransform(self);
        const Vector3f value = Marshalling::ReadInjectedArgument<Vector3f>(position);
        if (AcceptFinite(transform, value, "Transform.localPosition"))
            transform.SetLocalPosition(value);
    }

    void Bind_Transform_get_rotation_Injected(ScriptingObjectPtr self, Quaternionf* result)
    {
        Marshalling::CopyInjectedResult(SelfTransform(self).GetRotation(), result);
    }

    void Bind_Transform_set_rotation_Injected(ScriptingObjectPtr self, const Quaternionf* rotation)
    {
        Transform& transform = SelfTransform(self);
        const Quaternionf value = Marshalling::ReadInjectedArgument<Quaternionf>(rotation);
        if (AcceptFinite(transform, value, "Transform.rotation"))
            transform.SetRotation(value);
    }

    void Bind_Transform_get_localRotation_Injected(ScriptingObjectPtr self, Quaternionf* result)
    {
        Marshalling::CopyInjectedResult(SelfTransform(self).GetLocalRotation(), result);
    }

    void Bind_Transform_set_localRotation_Injected(ScriptingObjectPtr self, const Quaternionf* rotation)
    {
        Transform& transform = SelfTransform(self);
        const Quaternionf value = Marshalling::ReadInjectedArgument<Quaternionf>(rotation);
        if (AcceptFinite(transform, value, "Transform.localRotation"))
            transform.SetLocalRotation(value);
    }

    void Bind_Transform_get_localScale_Injected(ScriptingObjectPtr self, Vector3f* result)
    {
        Marshalling::CopyInjectedResult(SelfTransform(self).GetLocalScale(), result);
    }

    void Bind_Transform_set_localScale_Injected(ScriptingObjectPtr self, const Vector3f* scale)
    {
        Transform& transform = SelfTransform(self);
        const Vector3f value = Marshalling::ReadInjectedArgument<Vector3f>(scale);
        if (AcceptFinite(transform, value, "Transform.localScale"))
            transform.SetLocalScale(value);
    }

    void Bind_Transform_get_lossyScale_Injected(ScriptingObjectPtr self, Vector3f* result)
    {
        Marshalling::CopyInjectedResult(SelfTransform(self).GetWorldScaleLossy(), result);
    }

    void Bind_Transform_get_worldToLocalMatrix_Injected(ScriptingObjectPtr self, Matrix4x4f* result)
    {
        Matrix4x4f matrix;
        SelfTransform(self).GetWorldToLocalMatrix(matrix);
        Marshalling::CopyInjectedResult(matrix, result);
    }

    void Bind_Transform_get_localToWorldMatrix_Injected(ScriptingObjectPtr self, Matrix4x4f* result)
    {
        Matrix4x4f matrix;
        SelfTransform(self).GetLocalToWorldMatrix(matrix);
        Marshalling::CopyInjectedResult(matrix, result);
    }

    void Bind_Transform_Internal_LookAt_Injected(ScriptingObjectPtr self, const Vector3f* worldPosition, const Vector3f* worldUp)
    {
        Transform& transform = SelfTransform(self);
        transform.LookAt(Marshalling::ReadInjectedArgument<Vector3f>(worldPosition), Marshalling::ReadInjectedArgument<Vector3f>(worldUp));
    }

    // The argument is read before the result is written: script code may pass one variable as both.
    void Bind_Transform_TransformDirection_Injected(ScriptingObjectPtr self, const Vector3f* direction, Vector3f* result)
    {
        Transform& transform = SelfTransform(self);
        Marshalling::CopyInjectedResult(transform.TransformDirection(Marshalling::ReadInjectedArgument<Vector3f>(direction)), result);
    }

    void Bind_Transform_InverseTransformDirection_Injected(ScriptingObjectPtr self, const Vector3f* direction, Vector3f* result)
    {
        Transform& transform = SelfTransform(self);
        Marshalling::CopyInjectedResult(transform.InverseTransformDirection(Marshalling::ReadInjectedArgument<Vector3f>(direction)), result);
    }

    void Bind_Transform_TransformPoint_Injected(ScriptingObjectPtr self, const Vector3f* point, Vector3f* result)
    {
        Transform& transform = SelfTransform(self);
        Marshalling::CopyInjectedResult(transform.TransformPoint(Marshalling::ReadInjectedArgument<Vector3f>(point)), result);
    }

    void Bind_Transform_InverseTransformPoint_Injected(ScriptingObjectPtr self, const Vector3f* point, Vector3f* result)
    {
        Transform& transform = SelfTransform(self);
        Marshalling::CopyInjectedResult(transform.InverseTransformPoint(Marshalling::ReadInjectedArgument<Vector3f>(point)), result);
    }

    ScriptingBool Bind_Transform_get_hasChanged(ScriptingObjectPtr self)
    {
        return SelfTransform(self).GetHasChanged();
    }

    void Bind_Transform_set_hasChanged(ScriptingObjectPtr self, ScriptingBool value)
    {
        SelfTransform(self).SetHasChanged(Marshalling::BoolArgument(value));
    }

    // --- TrelmEngine.Transform: hierarchy -------------------------------------------------------

    ScriptingObjectPtr Bind_Transform_GetParent(ScriptingObjectPtr self)
    {
        return Marshalling::ObjectResult(SelfTransform(self).GetParent());
    }

    // A null or destroyed parent makes the transform a root.
    void Bind_Transform_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, ScriptingBool worldPositionStays)
    {
        Transform& transform = SelfTransform(self);
        Transform* newParent = static_cast<Transform*>(Scripting::GetNativePtrFromScriptWrapper(parent));
        transform.SetParent(newParent, Marshalling::BoolArgument(worldPositionStays) ? Transform::kWorldPositionStays : Transform::kLocalPositionStays);
    }

    int32_t Bind_Transform_get_childCount(ScriptingObjectPtr self)
    {
        return SelfTransform(self).GetChildCount();
    }

    void Bind_Transform_SetAsFirstSibling(ScriptingObjectPtr self)
    {
        SelfTransform(self).SetAsFirstSibling();
    }

    int32_t Bind_Transform_GetSiblingIndex(ScriptingObjectPtr self)
    {
        return SelfTransform(self).GetSiblingIndex();
    }

    ScriptingBool Bind_Transform_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
    {
        Transform& transform = SelfTransform(self);
        const Transform* ancestor = static_cast<const Transform*>(Scripting::GetNativePtrFromScriptWrapper(parent));
        if (ancestor == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateArgumentNullException("parent"));
        return transform.IsChildOf(ancestor);
    }

    ScriptingObjectPtr Bind_Transform_GetChild(ScriptingObjectPtr self, int32_t index)
    {
        Transform* child = SelfTransform(self).FindChildAt(index);
        if (child == nullptr)
            Scripting::RaiseManagedException(Scripting::CreateTrelmException("Transform child out of bounds"));
        return Marshalling::ObjectResult(child);
    }

    // --- TrelmEngine.RectTransform ------------------------------------------------------------------

    void Bind_RectTransform_get_rect_Injected(ScriptingObjectPtr self, Rectf* result)
    {
        Marshalling::CopyInjectedResult(SelfRectTransform(self).GetRect(), result);
    }

    void Bind_RectTransform_get_anchorMin_Injected(ScriptingObjectPtr self, Vector2f* result)
    {
        Marshalling::CopyInjectedResult(SelfRectTransform(self).GetAnchorMin(), result);
    }

    void Bind_RectTransform_set_anchorMin_Injected(ScriptingObjectPtr self, const Vector2f* value)
    {
        UI::RectTransform& rectTransform = SelfRectTransform(self);
        const Vector2f read = Marshalling::ReadInjectedArgument<Vector2f>(value);
        if (AcceptFinite(rectTransform, read, "RectTransform.anchorMin"))
            rectTransform.SetAnchorMin(read);
    }

    void Bind_RectTransform_get_anchorMax_Injected(ScriptingObjectPtr self, Vector2f* result)
    {
        Marshalling::CopyInjectedResult(SelfRectTransform(self).GetAnchorMax(), result);
    }

    void Bind_RectTransform_set_anchorMax_Injected(ScriptingObjectPtr self, const Vector2f* value)
    {
        UI::RectTransform& rectTransform = SelfRectTransform(self);
        const Vector2f read = Marshalling::ReadInjectedArgument<Vector2f>(value);
        if (AcceptFinite(rectTransform, read, "RectTransform.anchorMax"))
            rectTransform.SetAnchorMax(read);
    }

    void Bind_RectTransform_get_anchoredPosition_Injected(ScriptingObjectPtr self, Vector2f* result)
    {
        Marshalling::CopyInjectedResult(SelfRectTransform(self).GetAnchoredPositionGuarded(), result);
    }

    void Bind_RectTransform_set_anchoredPosition_Injected(ScriptingObjectPtr self, const Vector2f* value)
    {
        UI::RectTransform& rectTransform = SelfRectTransform(self);
        const Vector2f read = Marshalling::ReadInjectedArgument<Vector2f>(value);
        if (AcceptFinite(rectTransform, read, "RectTransform.anchoredPosition"))
            rectTransform.SetAnchoredPosition(read);
    }

    void Bind_RectTransform_get_sizeDelta_Injected(ScriptingObjectPtr self, Vector2f* result)
    {
        Marshalling::CopyInjectedResult(SelfRectTransform(self).GetSizeDelta(), result);
    }

    void Bind_RectTransform_set_sizeDelta_Injected(ScriptingObjectPtr self, const Vector2f* value)
    {
        UI::RectTransform& rectTransform = SelfRectTransform(self);
        const Vector2f read = Marshalling::ReadInjectedArgument<Vector2f>(value);
        if (AcceptFinite(rectTransform, read, "RectTransform.sizeDelta"))
            rectTransform.SetSizeDelta(read);
    }

    void Bind_RectTransform_get_pivot_Injected(ScriptingObjectPtr self, Vector2f* result)
    {
        Marshalling::CopyInjectedResult(SelfRectTransform(self).GetPivot(), result);
    }

    void Bind_RectTransform_set_pivot_Injected(ScriptingObjectPtr self, const Vector2f* value)
    {
        UI::RectTransform& rectTransform = SelfRectTransform(self);
        const Vector2f read = Marshalling::ReadInjectedArgument<Vector2f>(value);
        if (AcceptFinite(rectTransform, read, "RectTransform.pivot"))
            rectTransform.SetPivot(read);
    }

    const InternalCallBinding kTransformBindings[] = {
        {"TrelmEngine.RectTransform::get_rect_Injected(TrelmEngine.Rect&)", BindingFunction(&Bind_RectTransform_get_rect_Injected)},
        {"TrelmEngine.RectTransform::get_anchorMin_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_RectTransform_get_anchorMin_Injected)},
        {"TrelmEngine.RectTransform::set_anchorMin_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_RectTransform_set_anchorMin_Injected)},
        {"TrelmEngine.RectTransform::get_anchorMax_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_RectTransform_get_anchorMax_Injected)},
        {"TrelmEngine.RectTransform::set_anchorMax_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_RectTransform_set_anchorMax_Injected)},
        {"TrelmEngine.RectTransform::get_anchoredPosition_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_RectTransform_get_anchoredPosition_Injected)},
        {"TrelmEngine.RectTransform::set_anchoredPosition_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_RectTransform_set_anchoredPosition_Injected)},
        {"TrelmEngine.RectTransform::get_sizeDelta_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_RectTransform_get_sizeDelta_Injected)},
        {"TrelmEngine.RectTransform::set_sizeDelta_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_RectTransform_set_sizeDelta_Injected)},
        {"TrelmEngine.RectTransform::get_pivot_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_RectTransform_get_pivot_Injected)},
        {"TrelmEngine.RectTransform::set_pivot_Injected(TrelmEngine.Vector2&)", BindingFunction(&Bind_RectTransform_set_pivot_Injected)},
        {"TrelmEngine.Transform::get_position_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_Transform_get_position_Injected)},
        {"TrelmEngine.Transform::set_position_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_Transform_set_position_Injected)},
        {"TrelmEngine.Transform::get_localPosition_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_Transform_get_localPosition_Injected)},
        {"TrelmEngine.Transform::set_localPosition_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_Transform_set_localPosition_Injected)},
        {"TrelmEngine.Transform::get_rotation_Injected(TrelmEngine.Quaternion&)", BindingFunction(&Bind_Transform_get_rotation_Injected)},
        {"TrelmEngine.Transform::set_rotation_Injected(TrelmEngine.Quaternion&)", BindingFunction(&Bind_Transform_set_rotation_Injected)},
        {"TrelmEngine.Transform::get_localRotation_Injected(TrelmEngine.Quaternion&)", BindingFunction(&Bind_Transform_get_localRotation_Injected)},
        {"TrelmEngine.Transform::set_localRotation_Injected(TrelmEngine.Quaternion&)", BindingFunction(&Bind_Transform_set_localRotation_Injected)},
        {"TrelmEngine.Transform::get_localScale_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_Transform_get_localScale_Injected)},
        {"TrelmEngine.Transform::set_localScale_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_Transform_set_localScale_Injected)},
        {"TrelmEngine.Transform::GetParent()", BindingFunction(&Bind_Transform_GetParent)},
        {"TrelmEngine.Transform::SetParent(TrelmEngine.Transform,System.Boolean)", BindingFunction(&Bind_Transform_SetParent)},
        {"TrelmEngine.Transform::get_worldToLocalMatrix_Injected(TrelmEngine.Matrix4x4&)", BindingFunction(&Bind_Transform_get_worldToLocalMatrix_Injected)},
        {"TrelmEngine.Transform::get_localToWorldMatrix_Injected(TrelmEngine.Matrix4x4&)", BindingFunction(&Bind_Transform_get_localToWorldMatrix_Injected)},
        {"TrelmEngine.Transform::Internal_LookAt_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)", BindingFunction(&Bind_Transform_Internal_LookAt_Injected)},
        {"TrelmEngine.Transform::TransformDirection_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)", BindingFunction(&Bind_Transform_TransformDirection_Injected)},
        {"TrelmEngine.Transform::InverseTransformDirection_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)", BindingFunction(&Bind_Transform_InverseTransformDirection_Injected)},
        {"TrelmEngine.Transform::TransformPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)", BindingFunction(&Bind_Transform_TransformPoint_Injected)},
        {"TrelmEngine.Transform::InverseTransformPoint_Injected(TrelmEngine.Vector3&,TrelmEngine.Vector3&)", BindingFunction(&Bind_Transform_InverseTransformPoint_Injected)},
        {"TrelmEngine.Transform::get_childCount()", BindingFunction(&Bind_Transform_get_childCount)},
        {"TrelmEngine.Transform::SetAsFirstSibling()", BindingFunction(&Bind_Transform_SetAsFirstSibling)},
        {"TrelmEngine.Transform::GetSiblingIndex()", BindingFunction(&Bind_Transform_GetSiblingIndex)},
        {"TrelmEngine.Transform::get_lossyScale_Injected(TrelmEngine.Vector3&)", BindingFunction(&Bind_Transform_get_lossyScale_Injected)},
        {"TrelmEngine.Transform::IsChildOf(TrelmEngine.Transform)", BindingFunction(&Bind_Transform_IsChildOf)},
        {"TrelmEngine.Transform::get_hasChanged()", BindingFunction(&Bind_Transform_get_hasChanged)},
        {"TrelmEngine.Transform::set_hasChanged(System.Boolean)", BindingFunction(&Bind_Transform_set_hasChanged)},
        {"TrelmEngine.Transform::GetChild(System.Int32)", BindingFunction(&Bind_Transform_GetChild)},
    };

    const InternalCallBindingTable kTransformTable = {kTransformExportFile, kTransformBindings, sizeof(kTransformBindings) / sizeof(kTransformBindings[0])};
}

const InternalCallBindingTable& GetTransformBindings()
{
    return kTransformTable;
}
