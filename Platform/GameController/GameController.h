#pragma once
// Game controllers: each connected controller with its vendor, its attachment and its input
// profiles (elements hold the current state; a back end writes them and reports each change to
// the profile's value-changed handler). Connecting and disconnecting post
// "GCControllerDidConnectNotification" and "GCControllerDidDisconnectNotification" on the default
// centre with the controller as the sender. The framework is
// optional: GCLoadControllerFramework finds it at its path only when the host installed a back
// end (the window host's SDL2 controllers, the headless host's fake ones). No back end of this
// host reports motion; a controller has a motion profile only when its owner gives it one.
// Main thread.

#include "Platform/Foundation/NSObject.h"

#include <functional>
#include <string>
#include <vector>

// What a profile is made of; an element is known by its address, which stays for the life of its
// controller.
struct GCControllerElement
{
};

struct GCControllerButtonInput : GCControllerElement
{
    GCControllerButtonInput(bool pressed = false, float pressure = 0.0f) : isPressed(pressed), value(pressure) {}
    bool isPressed;
    float value; // 0 to 1
};

struct GCControllerAxisInput : GCControllerElement
{
    float value = 0.0f; // -1 to 1
};

// A d-pad or a thumbstick.
struct GCControllerDirectionPad : GCControllerElement
{
    GCControllerAxisInput xAxis, yAxis; // y up
    GCControllerButtonInput up, down, left, right;
};

struct GCGamepad;
// The profile and the element that changed: a button (a trigger too), or the d-pad or stick one
// of whose parts changed.
typedef std::function<void(GCGamepad* profile, GCControllerElement* element)> GCControllerValueChangedHandler;

struct GCGamepad
{
    GCControllerDirectionPad dpad;
    GCControllerButtonInput buttonA, buttonB, buttonX, buttonY;
    GCControllerButtonInput leftShoulder, rightShoulder;

    // One handler serves the profile (the extended profile shares it).
    const GCControllerValueChangedHandler& valueChangedHandler() const { return m_ValueChangedHandler; }
    void setValueChangedHandler(GCControllerValueChangedHandler handler) { m_ValueChangedHandler = std::move(handler); }

private:
    GCControllerValueChangedHandler m_ValueChangedHandler;
};

struct GCExtendedGamepad : GCGamepad
{
    GCControllerDirectionPad leftThumbstick, rightThumbstick;
    GCControllerButtonInput leftTrigger, rightTrigger;
};

struct GCAcceleration
{
    double x = 0.0, y = 0.0, z = 0.0; // in g
};

struct GCRotationRate
{
    double x = 0.0, y = 0.0, z = 0.0; // radians per second
};

struct GCQuaternion
{
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

struct GCMotion
{
    GCAcceleration gravity, userAcceleration;
    // Meaningful only when hasAttitudeAndRotationRate.
    GCRotationRate rotationRate;
    GCQuaternion attitude;
    bool hasAttitudeAndRotationRate = false;
};

class GCController;
typedef std::function<void(GCController*)> GCControllerPausedHandler;

class GCController : public NSObject
{
public:
    enum class Profile { kBasic, kExtended };
    GCController(std::string vendorName, bool attached, Profile profile);

    // Empty when the controller has none.
    const std::string& vendorName() const { return m_VendorName; }
    bool isAttachedToDevice() const { return m_Attached; }
    // Null when the controller has no such profile; an extended controller has both.
    GCExtendedGamepad* extendedGamepad() { return m_Profile == Profile::kExtended ? &m_Gamepad : nullptr; }
    GCGamepad* gamepad() { return &m_Gamepad; }
    // Null when the controller reports no motion.
    GCMotion* motion() { return m_HasMotion ? &m_Motion : nullptr; }

    const GCControllerPausedHandler& controllerPausedHandler() const { return m_PausedHandler; }
    void setControllerPausedHandler(GCControllerPausedHandler handler) { m_PausedHandler = std::move(handler); }

    // The connected controllers, in connection order.
    static const std::vector<GCController*>& controllers();

    // --- Back end side ---
    // Appends (retains) or removes (releases) a controller, then posts the notification.
    static void hostConnect(GCController* controller);
    static void hostDisconnect(GCController* controller);
    // The pause button: runs the handler (it may disconnect the controller).
    void hostPressPause();
    // After writing an element: runs the profile's value-changed handler with it (the handler
    // may disconnect the controller).
    void hostElementChanged(GCControllerElement* element);
    // Gives the controller a motion profile (true) or takes it away.
    void hostSetMotionProfile(bool present) { m_HasMotion = present; }

private:
    std::string m_VendorName;
    bool m_Attached;
    Profile m_Profile;
    GCExtendedGamepad m_Gamepad;
    GCMotion m_Motion;
    bool m_HasMotion = false;
    GCControllerPausedHandler m_PausedHandler;
};

// The framework's path on the platform.
extern const char* const kGameControllerFrameworkPath;
extern const char* const GCControllerDidConnectNotification;
extern const char* const GCControllerDidDisconnectNotification;
// Whether a back end is installed; without one the framework is missing. Disconnects every
// controller when it goes away.
void GCSetControllerBackEnd(bool installed);
// True when path is the framework's and a back end is installed ("framework missing" otherwise).
bool GCLoadControllerFramework(const char* path, std::string* reason);
