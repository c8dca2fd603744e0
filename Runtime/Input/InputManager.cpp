/*
 * Turns raw key, mouse and joystick state into named axis values and answers queries by name.
 * SetKeyState and SetJoystickAxisValue record input as it arrives; ProcessInput then merges the
 * joysticks and updates the axes from that state. InputEndFrame wipes what belongs to a single
 * frame, so it has to come after the frame's queries. The axis list begins with built-in defaults
 * and is stored with its keys by name. The quit request and a small table of device names with
 * values are kept here as well.
 */
#include "Runtime/Input/InputManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/Input/JoystickNames.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/PlatformCalls.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

TRELM_IMPLEMENT_OBJECT_CLASS(InputManager)

namespace
{
    // One row of the default tables. Keys are written as names, which MakeAxis resolves to codes.
    struct DefaultAxis
    {
        const char* name;
        const char* positive;
        const char* negative;
        const char* altPositive;
        const char* altNegative;
        float gravity;
        float dead;
        float sensitivity;
        bool snap;
        bool invert;
        int32_t type;
        int32_t axis;
    };

    constexpr float kDead = 0.001f; // the InputAxis default

    // Names repeat on purpose of lookup: "Horizontal" has a key row and a joystick row, and the
    // axis queries take whichever has the larger magnitude. Sensitivity and gravity of 1000 make a
    // button act as a switch, since a 0.016 s frame moves it by 16 and the limit cuts that to 1.
    // The scroll wheel's source 2 reaches the default case of InputAxis::Update, the second scroll
    // component.
    const DefaultAxis kDefaultAxes[] = {
        { "Horizontal", "right", "left", "d", "a", 3.0f, kDead, 3.0f, true, false, kKeyOrMouseButton, 0 },
        { "Vertical", "up", "down", "w", "s", 3.0f, kDead, 3.0f, true, false, kKeyOrMouseButton, 0 },
        { "Fire1", "left ctrl", "", "mouse 0", "", 1000.0f, kDead, 1000.0f, false, false, kKeyOrMouseButton, 0 },
        { "Fire2", "left alt", "", "mouse 1", "", 1000.0f, kDead, 1000.0f, false, false, kKeyOrMouseButton, 0 },
        { "Fire3", "left shift", "", "mouse 2", "", 1000.0f, kDead, 1000.0f, false, false, kKeyOrMouseButton, 0 },
        { "Jump", "space", "", "", "", 1000.0f, kDead, 1000.0f, false, false, kKeyOrMouseButton, 0 },
        { "Mouse X", "", "", "", "", 0.0f, 0.0f, 0.1f, false, false, kMouseMovement, 0 },
        { "Mouse Y", "", "", "", "", 0.0f, 0.0f, 0.1f, false, false, kMouseMovement, 1 },
        { "Mouse ScrollWheel", "", "", "", "", 0.0f, 0.0f, 0.1f, false, false, kMouseMovement, 2 },
        { "Horizontal", "", "", "", "", 0.0f, 0.19f, 1.0f, false, false, kJoystickAxis, 0 },
        { "Vertical", "", "", "", "", 0.0f, 0.19f, 1.0f, false, true, kJoystickAxis, 1 },
        { "Fire1", "joystick button 0", "", "", "", 1000.0f, kDead, 1000.0f, false, false, kKeyOrMouseButton, 0 },
        { "Fire2", "joystick button 1", "", "", "", 1000.0f, kDead, 1000.0f, false, false, kKeyOrMouseButton, 0 },
        { "Fire3", "joystick button 2", "", "", "", 1000.0f, kDead, 1000.0f, false, false, kKeyOrMouseButton, 0 },
        { "Jump", "joystick button 3", "", "", "", 1000.0f, kDead, 1000.0f, false, false, kKeyOrMouseButton, 0 },
    };

    // A separate table because Transfer also appends these rows, alone, to axes read from older
    // data.
    const DefaultAxis kSubmitCancelAxes[] = {
        { "Submit", "return", "", "joystick button 0", "", 1000.0f, kDead, 1000.0f, false, false, kKeyOrMouseButton, 0 },
        { "Submit", "enter", "", "space", "", 1000.0f, kDead, 1000.0f, false, false, kKeyOrMouseButton, 0 },
        { "Cancel", "escape", "", "joystick button 1", "", 1000.0f, kDead, 1000.0f, false, false, kKeyOrMouseButton, 0 },
    };

    InputAxis MakeAxis(const DefaultAxis& row)
    {
        InputAxis axis;
        axis.SetName(row.name);
        axis.positiveButton = StringToKey(row.positive);
        axis.negativeButton = StringToKey(row.negative);
        axis.altPositiveButton = StringToKey(row.altPositive);
        axis.altNegativeButton = StringToKey(row.altNegative);
        axis.gravity = row.gravity;
        axis.dead = row.dead;
        axis.sensitivity = row.sensitivity;
        axis.snap = row.snap;
        axis.invert = row.invert;
        axis.type = row.type;
        axis.axis = row.axis;
        return axis;
    }

    // The bit helpers below index without a check, so callers test the code here first.
    bool IsKeyCode(int32_t code)
    {
        return code >= 0 && code < kKeyCodeCount;
    }

    bool TestBit(const uint32_t* set, int32_t code)
    {
        // The upper bits of the code choose the word and the low five the bit: code 70 is bit 6 of
        // word 2.
        return (set[code >> 5] & (1u << (code & 31))) != 0;
    }

    void SetBit(uint32_t* set, int32_t code)
    {
        set[code >> 5] |= 1u << (code & 31);
    }

    void ClearBit(uint32_t* set, int32_t code)
    {
        set[code >> 5] &= ~(1u << (code & 31));
    }

    bool NameMatches(const InputAxis& axis, uint32_t hash, std::string_view name)
    {
        // The hash turns away most other names cheaply; the string comparison settles the case of
        // two names with one hash.
        return axis.GetNameHash() == hash && std::string_view(axis.GetName().c_str(), axis.GetName().size()) == name;
    }

    // Keys are stored by name: a name the table lacks reads as no key.
    template<class TransferFunction>
    void TransferKey(TransferFunction& transfer, int32_t& code, const char* name)
    {
        // A transfer kind that neither reads nor writes passes an empty string and leaves code
        // untouched, so it still meets a string field at this place in the layout.
        core::string keyName;
        if constexpr (TransferFunction::kIsWriting)
            keyName = KeyToString(code);
        transfer.Transfer(keyName, name);
        if constexpr (TransferFunction::kIsReading)
            code = StringToKey(std::string_view(keyName.c_str(), keyName.size()));
    }
}

InputManager& GetInputManager()
{
    // Dereferences the pointer untested, so a manager must be registered in the context;
    // GetInputManagerPtr is the form for callers that have to test for null.
    return *GetInputManagerPtr();
}

InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerFromContext(ManagerContext::kInputManager));
}

bool IsTouchSupported()
{
    return true;
}

int FindOrAddInputDeviceName(const char* name)
{
    return GetInputManager().FindDeviceName(name, true);
}

void SetInputDeviceNameValue(const char* name, int32_t value)
{
    GetInputManager().SetDeviceNameValue(name, value);
}

void InputManager::InitializeClass()
{
    // The constructor resolves key names through MakeDefault, so the tables have to be ready
    // before the first manager is made.
    BuildKeyNameTables();
}

InputManager::InputManager(MemLabelId label)
    : GlobalGameManager(label)
    , m_Axes(kMemInput)
    , m_DeviceNames(kMemInput)
    , m_CurrentKeyState()
    , m_KeysDownThisFrame()
    , m_KeysUpThisFrame()
    , m_MouseDelta()
    , m_MouseScrollDelta()
    , m_MousePosition()
    , m_JoystickAxes(kMemInput)
    , m_InputString(kMemInput)
    , m_CompositionString(kMemInput)
    , m_CompositionCursorPos()
    , m_TextFieldInput(false)
    , m_IMECompositionMode(0)
    , m_ShouldQuit(false)
    , m_ExitAfterQuit(false)
    , m_ExitCode(0)
{
    // All rows get their full width here. CombineJoystickAxes takes row 0 without a check, so the
    // array must not become empty.
    m_JoystickAxes.resize_initialized(kJoystickRowCount, dynamic_array<float>(kMemInput));
    for (dynamic_array<float>& row : m_JoystickAxes)
        row.resize_initialized(kJoystickAxisCount, 0.0f);
    MakeDefault();
}

InputManager::~InputManager()
{
}

void InputManager::Reset()
{
    Super::Reset();
    // MakeDefault appends, so without this clear each reset would add another full set of axes.
    m_Axes.clear();
    m_CompositionString = core::string(kMemInput);
    MakeDefault();
}

void InputManager::CheckConsistency()
{
    Super::CheckConsistency();
    // The live values are not part of the stored form, so axes that were just read start from
    // rest, with no key held.
    ResetInputAxes();
}

void InputManager::MakeDefault()
{
    // Gives 15 rows from the first table and 3 from the second, 18 axes in all.
    for (const DefaultAxis& row : kDefaultAxes)
        m_Axes.push_back(MakeAxis(row));
    AddSubmitCancelAxes();
}

void InputManager::AddSubmitCancelAxes()
{
    for (const DefaultAxis& row : kSubmitCancelAxes)
        m_Axes.push_back(MakeAxis(row));
}

void InputManager::AddAxis(const InputAxis& axis)
{
    m_Axes.push_back(axis);
    // Setting the name again recomputes the hash, so an axis whose m_Name was written directly can
    // still be found by name.
    m_Axes.back().SetName(std::string_view(axis.GetName().c_str(), axis.GetName().size()));
}

// Of the axes that share the name, returns the signed value farthest from 0: a key axis at 0.2 and
// a stick at -0.4 give -0.4. On a tie the earlier axis wins. An unknown name gives 0, the same as
// an axis at rest.
float InputManager::LargestAxisValue(std::string_view name, bool raw) const
{
    const uint32_t hash = InputAxis::HashName(name);
    float best = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (!NameMatches(axis, hash, name))
            continue;
        // Only key axes have their raw value used; for mouse and joystick axes a raw query still
        // returns the value with sensitivity, and for joysticks the dead zone, applied.
        const float value = raw && axis.type == kKeyOrMouseButton ? axis.rawValue : axis.value;
        if (std::fabs(value) > std::fabs(best))
            best = value;
    }
    return best;
}

float InputManager::GetAxis(std::string_view name) const
{
    return LargestAxisValue(name, false);
}

float InputManager::GetAxisRaw(std::string_view name) const
{
    return LargestAxisValue(name, true);
}

// True when the predicate holds for one of the four keys of an axis with that name, so the
// negative keys count as the button too. keyAxesOnly leaves out mouse and joystick axes even if
// they have keys assigned.
template<class Predicate>
bool InputManager::AnyAxisKey(std::string_view name, bool keyAxesOnly, Predicate predicate) const
{
    const uint32_t hash = InputAxis::HashName(name);
    for (const InputAxis& axis : m_Axes)
    {
        if (!NameMatches(axis, hash, name) || (keyAxesOnly && axis.type != kKeyOrMouseButton))
            continue;
        if (predicate(axis.positiveButton) || predicate(axis.negativeButton) || predicate(axis.altPositiveButton) || predicate(axis.altNegativeButton))
            return true;
    }
    return false;
}

bool InputManager::GetButton(std::string_view name) const
{
    // Passing false takes in axes of every type, whereas the down and up queries look at key axes
    // only.
    return AnyAxisKey(name, false, [this](int32_t code) { return GetKey(code); });
}

bool InputManager::GetButtonDown(std::string_view name) const
{
    return AnyAxisKey(name, true, [this](int32_t code) { return GetKeyDown(code); });
}

bool InputManager::GetButtonUp(std::string_view name) const
{
    return AnyAxisKey(name, true, [this](int32_t code) { return GetKeyUp(code); });
}

bool InputManager::GetAnyKeyThisFrame() const
{
    // Reads the press bits alone, so a key held since an earlier frame does not count.
    for (uint32_t word : m_KeysDownThisFrame)
        if (word != 0)
            return true;
    return false;
}

bool InputManager::GetKey(int32_t code) const
{
    // Including the press bits makes a key that went down and up again within one frame read as
    // held until InputEndFrame. Otherwise such a tap would never move an axis.
    return IsKeyCode(code) && (TestBit(m_CurrentKeyState, code) || TestBit(m_KeysDownThisFrame, code));
}

bool InputManager::GetKeyDown(int32_t code) const
{
    return IsKeyCode(code) && TestBit(m_KeysDownThisFrame, code);
}

bool InputManager::GetKeyUp(int32_t code) const
{
    return IsKeyCode(code) && TestBit(m_KeysUpThisFrame, code);
}

void InputManager::SetKeyState(int32_t code, bool down)
{
    // A host's own key codes would index past the 21-word sets.
    if (!IsKeyCode(code))
        return;
    if (down)
    {
        // A press is recorded only when the key was up, so repeated down reports for a held key
        // add no new press. The test has to come before the current bit is set.
        if (!TestBit(m_CurrentKeyState, code))
            SetBit(m_KeysDownThisFrame, code);
        SetBit(m_CurrentKeyState, code);
    }
    else
    {
        // A release counts only for a key known to be held; after ResetInputAxes, for instance,
        // letting go of a key reports nothing.
        if (TestBit(m_CurrentKeyState, code))
            SetBit(m_KeysUpThisFrame, code);
        ClearBit(m_CurrentKeyState, code);
    }
}

void InputManager::SetJoystickAxisValue(int32_t row, int32_t column, float value)
{
    // Values outside the table are dropped. Row 0 is accepted, but the next CombineJoystickAxes
    // overwrites what is put there.
    if (row < 0 || size_t(row) >= m_JoystickAxes.size() || column < 0 || size_t(column) >= m_JoystickAxes[row].size())
        return;
    m_JoystickAxes[row][column] = value;
}

float InputManager::GetJoystickAxisValue(int32_t row, int32_t column) const
{
    // An axis set to a joystick or column outside the table reads as at rest.
    if (row < 0 || size_t(row) >= m_JoystickAxes.size() || column < 0 || size_t(column) >= m_JoystickAxes[row].size())
        return 0.0f;
    return m_JoystickAxes[row][column];
}

void InputManager::ProcessInput()
{
    const double now = PlatformSecondsSinceStartup();
    // Refreshes the names at most once a second: with a stamp of 10.0, a call at 10.4 skips and
    // one at 11.0 refreshes. A negative stamp forces a refresh, and so does a clock that has gone
    // backwards, which would otherwise block refreshes until it caught up.
    if (m_JoystickNamesRefreshed < 0.0 || now - m_JoystickNamesRefreshed >= 1.0 || now < m_JoystickNamesRefreshed)
    {
        // The stamp moves before the platform is asked, so a platform without the call is also
        // asked only once a second.
        m_JoystickNamesRefreshed = std::max(now, 0.0);
        // The platform names the joysticks it has; without the call the list is left alone.
        std::vector<std::string> names;
        // The lambda captures nothing, so the vector reaches it through the context pointer. Each
        // name is copied into a string of its own.
        auto add = [](void* context, const char* name) { static_cast<std::vector<std::string>*>(context)->emplace_back(name); };
        if (PlatformJoystickNames(&names, add))
        {
            JoystickNames::Clear();
            for (const std::string& name : names)
                JoystickNames::FindOrAdd(name.c_str());
        }
    }

    // Must run before the axes update, because an axis with joyNum 0 reads the combined row and
    // would otherwise see the previous call's values.
    CombineJoystickAxes();

    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager dt is 0: key axes stop ramping, while mouse and joystick axes still
    // follow their input.
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Update(dt, *this);
}

void InputManager::CombineJoystickAxes()
{
    // Row 0 holds, per column, the value of largest magnitude over all joysticks; the lower row
    // wins a tie.
    dynamic_array<float>& any = m_JoystickAxes[0];
    // Clearing first lets a stick that has returned to rest pull the combined value down again.
    // For 0.3, -0.8 and 0.8 in rows 1 to 3 the result is -0.8, as the strict comparison keeps the
    // earlier of two equal magnitudes.
    for (float& value : any)
        value = 0.0f;
    for (size_t row = 1; row < m_JoystickAxes.size(); ++row)
    {
        const dynamic_array<float>& values = m_JoystickAxes[row];
        const size_t columns = std::min(values.size(), any.size());
        for (size_t column = 0; column < columns; ++column)
            if (std::fabs(values[column]) > std::fabs(any[column]))
                any[column] = values[column];
    }
}

void InputManager::InputEndFrame()
{
    // Only the press and release bits go; m_CurrentKeyState stays, so held keys remain held in the
    // next frame.
    std::memset(m_KeysDownThisFrame, 0, sizeof(m_KeysDownThisFrame));
    std::memset(m_KeysUpThisFrame, 0, sizeof(m_KeysUpThisFrame));
    SetMouseDelta(0.0f, 0.0f);
    SetMouseScrollDelta(0.0f, 0.0f);
    m_InputString = core::string(kMemInput);
}

void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    // Keys are cleared without recording releases. A key still held down reads as up until its
    // next down report, which then counts as a new press.
    std::memset(m_CurrentKeyState, 0, sizeof(m_CurrentKeyState));
    std::memset(m_KeysDownThisFrame, 0, sizeof(m_KeysDownThisFrame));
    std::memset(m_KeysUpThisFrame, 0, sizeof(m_KeysUpThisFrame));
    for (dynamic_array<float>& row : m_JoystickAxes)
        for (float& value : row)
            value = 0.0f;
    SetMouseDelta(0.0f, 0.0f);
    SetMouseScrollDelta(0.0f, 0.0f);
}

void InputManager::QuitApplication(int32_t exitCode)
{
    // Records the request and the exit code only; nothing is shut down here, which leaves
    // CancelQuit able to undo it.
    m_ShouldQuit = true;
    m_ExitAfterQuit = true;
    m_ExitCode = exitCode;
}

void InputManager::CancelQuit()
{
    m_ShouldQuit = false;
    m_ExitAfterQuit = false;
    m_ExitCode = 0;
}

// --- Serialized form ---------------------------------------------------------------------------

// Version 3. The name hash is not stored: every kind recomputes it.
template<class TransferFunction>
void InputAxis::Transfer(TransferFunction& transfer)
{
    // The order of the calls is the stored layout, with negative keys before positive ones, unlike
    // the field order. The value and rawValue fields are left out as live state.
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferKey(transfer, negativeButton, "negativeButton");
    TransferKey(transfer, positiveButton, "positiveButton");
    TransferKey(transfer, altNegativeButton, "altNegativeButton");
    TransferKey(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity");
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    // Pads after the two bools so that the integers that follow begin aligned.
    transfer.Align();
    transfer.Transfer(type, "type");
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
    // Has to follow the transfer of m_Name; with a stale hash NameMatches would reject the axis
    // under its new name.
    nameHash = HashName(std::string_view(m_Name.c_str(), m_Name.size()));
}

// Version 2: "m_Axes". Data of version 1 or older predates the submit and cancel axes.
template<class TransferFunction>
void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Axes, "m_Axes");
    transfer.Align();
    // Decided at compile time, so the version is asked for only by this reader. The axes are
    // appended after m_Axes has been read, to join the loaded ones.
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        if (transfer.IsVersionSmallerOrEqual(1))
            AddSubmitCancelAxes();
    }
}
TRELM_IMPLEMENT_SERIALIZE(InputManager)

int InputManager::FindDeviceName(const char* name, bool add)
{
    // Null gives -1 even when adding is asked for, so callers of FindOrAddInputDeviceName can get
    // -1 as well.
    if (name == nullptr)
        return -1;
    const std::string_view wanted(name);
    for (size_t i = 0; i < m_DeviceNames.size(); ++i)
        if (std::string_view(m_DeviceNames[i].name.c_str(), m_DeviceNames[i].name.size()) == wanted)
            return int(i);
    if (!add)
        return -1;
    // A new name starts with the value 1 and goes to the end, which leaves the indices handed out
    // earlier unchanged.
    m_DeviceNames.push_back(DeviceName{core::string(name, kMemInput), 1});
    return int(m_DeviceNames.size() - 1);
}

void InputManager::SetDeviceNameValue(const char* name, int32_t value)
{
    if (name == nullptr)
        return;
    const std::string_view wanted(name);
    // Changes existing entries only; a name that was never added is ignored, so it has to be
    // registered through FindDeviceName first.
    for (DeviceName& entry : m_DeviceNames)
        if (std::string_view(entry.name.c_str(), entry.name.size()) == wanted)
            entry.value = value;
}
