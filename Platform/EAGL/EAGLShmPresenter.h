#pragma once
// Shows frames in an X window through shared memory (MIT-SHM): the frame is read from the
// current GL read framebuffer into a segment the X server maps, so a present sends a request
// of a few bytes. EGL's software present on X11 writes the whole image through the socket
// every frame instead, which cost the player a fifth of its CPU. Used on the thread whose
// context presents; one per presenting context.

#include <cstdint>
#include <memory>
#include <thread>

struct xcb_connection_t;

class EAGLShmPresenter
{
public:
    // Null when the window's display takes no shared memory (no MIT-SHM, a remote display, a
    // visual other than 24-bit true colour in the usual byte order) or the driver cannot read
    // frames in the window's byte order: presents then go through EGL as before.
    static std::unique_ptr<EAGLShmPresenter> Open(uint32_t window);
    ~EAGLShmPresenter();
    EAGLShmPresenter(const EAGLShmPresenter&) = delete;
    EAGLShmPresenter& operator=(const EAGLShmPresenter&) = delete;

    // The window's size in pixels now; false when the window cannot be asked (it is gone).
    bool WindowSize(int& width, int& height);
    // Puts the bound read framebuffer's width x height pixels at the window's top left. False
    // when the connection failed or no segment of that size could be made.
    bool Present(int width, int height);

private:
    struct Segment
    {
        uint32_t id = 0;       // the server's name; 0: none attached
        unsigned char* pixels = nullptr;
        unsigned sequence = 0; // a round trip sent after the last put from it
        bool waiting = false;  // that round trip's reply not read yet
    };

    EAGLShmPresenter(xcb_connection_t* connection, uint32_t window, uint8_t depth);
    void PrepareAhead(int width, int height);
    void FinishPreparing();
    bool Resize(int width, int height);
    void Release(Segment& segment);
    void WaitUntilRead(Segment& segment);

    xcb_connection_t* m_Connection;
    uint32_t m_Window;
    uint8_t m_Depth;
    uint32_t m_GC = 0;
    int m_Width = 0, m_Height = 0;
    Segment m_Segments[2];
    int m_Next = 0;
    std::unique_ptr<unsigned char[]> m_Rows; // the frame as GL reads it, bottom row first
    std::thread m_Preparing;                 // makes the segments of the window's size ahead
};
