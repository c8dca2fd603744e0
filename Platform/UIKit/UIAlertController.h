#pragma once
// Alerts: a controller with a title, a message and its actions, presented on another controller
// (presentViewController). Nobody sees it here; the host taps it: the headless host after its
// alert delay or from an input file's "alert ok" line, the window host from a message box.
// Tapping an action dismisses the alert and then runs the action's handler. Alerts presented
// while one is up wait behind it, first presented first tapped. Main thread.

#include "Platform/UIKit/UIViewController.h"

#include <functional>
#include <string>
#include <vector>

enum class UIAlertActionStyle : long { Default = 0, Cancel = 1, Destructive = 2 };
enum class UIAlertControllerStyle : long { ActionSheet = 0, Alert = 1 };

class UIAlertAction : public NSObject
{
public:
    typedef std::function<void(UIAlertAction*)> Handler;

    // The handler may be empty.
    static UIAlertAction* actionWithTitle(const char* title, UIAlertActionStyle style, Handler handler);

    const std::string& title() const { return m_Title; }
    UIAlertActionStyle style() const { return m_Style; }

private:
    friend class UIAlertController;
    std::string m_Title;
    UIAlertActionStyle m_Style = UIAlertActionStyle::Default;
    Handler m_Handler;
};

class UIAlertController : public UIViewController
{
public:
    // An autoreleased controller.
    static UIAlertController* alertControllerWithTitle(const char* title, const char* message, UIAlertControllerStyle preferredStyle);

    const std::string& title() const { return m_Title; }
    const std::string& message() const { return m_Message; }
    UIAlertControllerStyle preferredStyle() const { return m_PreferredStyle; }
    // The actions in the order added (the controller holds them).
    void addAction(UIAlertAction* action);
    const std::vector<UIAlertAction*>& actions() const { return m_Actions; }

    // --- Host side ---
    // The alert up now: the first presented and not yet dismissed; null when none.
    static UIAlertController* hostVisibleAlert();
    // Taps the action at index (a press of its button): the alert is dismissed, then the
    // handler runs. False when the index names no action or the alert is not up.
    bool hostTapAction(size_t index);
    // An input file's tap: the visible alert's first action now; with no alert up the tap is
    // held for the next alert (hostTakeHeldTap), so a line delivered before the frame that shows
    // the alert still taps it.
    static void hostTapOrHold();
    // Taps the visible alert's first action with a held tap, if one is held and an alert is up.
    static bool hostTakeHeldTap();
    static bool hostHasHeldTap();
    // Forgets held taps and alerts still up (tests and the host's end).
    static void hostReset();

protected:
    ~UIAlertController() override;
    void presentationChanged(bool presented) override;

private:

    std::string m_Title;
    std::string m_Message;
    UIAlertControllerStyle m_PreferredStyle = UIAlertControllerStyle::Alert;
    std::vector<UIAlertAction*> m_Actions;
};
