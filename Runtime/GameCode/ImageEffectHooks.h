#pragma once
// What a behaviour with "OnRenderImage" asks of the camera on its game object, which sits above
// the behaviours: the camera area installs these at start-up. Null members register nothing.

class MonoBehaviour;

struct ImageEffectHooks
{
    // Adds (or replaces) the behaviour's filter on the camera of its game object.
    void (*registerImageEffect)(MonoBehaviour& behaviour) = nullptr;
    // Removes it from that camera.
    void (*unregisterImageEffect)(MonoBehaviour& behaviour) = nullptr;
};

void SetImageEffectHooks(const ImageEffectHooks& hooks);
