// WindowFocusThief: another client on the player's display. It waits for the first other
// window to be shown, gives it the focus, then opens a window of its own over the whole screen,
// takes the focus and hides the first one, as a second program opening on the display does.
// Meanwhile it copies its input to its output until the input ends (the player's output through
// a pipe), so the run's check reads the player's lines. Exits 0 once it took the focus, 1 when
// the input ended first or there is no display.

#include <X11/Xlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>

namespace
{
    // The first viewable top-level window other than own, or None.
    Window FindShownWindow(Display* display, Window own)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = None;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
            return None;
        for (unsigned i = 0; i < count && found == None; ++i)
        {
            XWindowAttributes attributes;
            if (children[i] != own && XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable)
                found = children[i];
        }
        if (children != nullptr)
            XFree(children);
        return found;
    }

    // Copies what the input holds now; false at its end.
    bool CopyInput(int waitMilliseconds)
    {
        pollfd input{ STDIN_FILENO, POLLIN, 0 };
        if (poll(&input, 1, waitMilliseconds) <= 0)
            return true;
        char buffer[4096];
        const ssize_t got = read(STDIN_FILENO, buffer, sizeof(buffer));
        if (got <= 0)
            return false;
        std::fwrite(buffer, 1, size_t(got), stdout);
        std::fflush(stdout);
        return true;
    }

    void Pause(Display* display, int milliseconds, bool& open)
    {
        XSync(display, False);
        for (int waited = 0; open && waited < milliseconds; waited += 20)
            open = CopyInput(20);
    }
}

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "WindowFocusThief: no display\n");
        while (CopyInput(-1)) {}
        return 1;
    }
    bool open = true;
    bool took = false;
    while (open)
    {
        const Window shown = FindShownWindow(display, None);
        if (shown == None)
        {
            open = CopyInput(20);
            continue;
        }
        XSetInputFocus(display, shown, RevertToPointerRoot, CurrentTime);
        Pause(display, 300, open);
        const int screen = DefaultScreen(display);
        const Window own = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, unsigned(DisplayWidth(display, screen)),
                                               unsigned(DisplayHeight(display, screen)), 0, 0, 0);
        XMapRaised(display, own);
        Pause(display, 100, open);
        XSetInputFocus(display, own, RevertToPointerRoot, CurrentTime);
        XUnmapWindow(display, shown);
        XSync(display, False);
        std::fprintf(stderr, "WindowFocusThief: took the focus and hid window 0x%lx\n", static_cast<unsigned long>(shown));
        took = true;
        break;
    }
    while (open)
        open = CopyInput(-1);
    if (!took)
        std::fprintf(stderr, "WindowFocusThief: the input ended before a window was shown\n");
    XCloseDisplay(display);
    return took ? 0 : 1;
}
