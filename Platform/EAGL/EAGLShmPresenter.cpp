/*
 * Copies GL frames into an X window over an XCB connection of its own. Open checks that driver,
 * server and window agree on BGRA pixels, then starts a thread that makes two shared segments and
 * a row buffer of the window's size. Present joins that thread, reads the frame into the row
 * buffer, flips it into the segment whose turn it is and asks the server to put it. A small
 * request sent after each put acts as a fence: its reply must be in before that segment is written
 * or freed again. The preparing thread and the presenting one share the segments, the rows and the
 * size without a lock, so anything touching them calls FinishPreparing first.
 */
#include "Platform/EAGL/EAGLShmPresenter.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <system_error>

namespace
{
    // The window's visual takes pixels as 32-bit words of 8-bit red, green and blue from the
    // high byte down, stored low byte first: BGRA bytes, as GL reads with EXT_read_format_bgra.
    // SDL gives its windows a direct-colour visual where there is one: its words are written as
    // EGL's present writes them.
    bool TakesBGRA(xcb_connection_t* connection, uint32_t window, uint8_t depth)
    {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        if (depth != 24 || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
            return false;
        // 32 bits per pixel with 32-bit padding means a row is exactly width * 4 bytes, the stride
        // Present writes with.
        bool wordPixels = false;
        for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem != 0; xcb_format_next(&formats))
            if (formats.data->depth == depth)
                wordPixels = formats.data->bits_per_pixel == 32 && formats.data->scanline_pad == 32;
        if (!wordPixels)
            return false;
        xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
        if (attributes == nullptr)
            return false;
        const xcb_visualid_t visual = attributes->visual;
        std::free(attributes);
        // The masks fix the byte order: red 0x12, green 0x34, blue 0x56 make the word 0x00123456,
        // stored low byte first as 56 34 12 00.
        for (auto roots = xcb_setup_roots_iterator(setup); roots.rem != 0; xcb_screen_next(&roots))
            for (auto depths = xcb_screen_allowed_depths_iterator(roots.data); depths.rem != 0; xcb_depth_next(&depths))
                for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem != 0; xcb_visualtype_next(&visuals))
                    if (visuals.data->visual_id == visual)
                        return (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR || visuals.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR) && visuals.data->red_mask == 0xff0000u &&
                               visuals.data->green_mask == 0xff00u && visuals.data->blue_mask == 0xffu;
        return false;
    }

    // Needs a current context. The name must match as a whole word, so a longer extension name
    // that merely contains it is passed over and the search goes on behind it.
    bool ReadsBGRA()
    {
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (extensions == nullptr)
            return false;
        const char* name = "GL_EXT_read_format_bgra";
        const size_t length = std::strlen(name);
        for (const char* at = std::strstr(extensions, name); at != nullptr; at = std::strstr(at + length, name))
            if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
                return true;
        return false;
    }
}

std::unique_ptr<EAGLShmPresenter> EAGLShmPresenter::Open(uint32_t window)
{
    if (!ReadsBGRA())
        return nullptr;
    // With a connection of its own, the events Present drains and throws away are the presenter's
    // and not the window owner's.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
    {
        // XCB wants a connection that failed to open disconnected too.
        xcb_disconnect(connection);
        return nullptr;
    }
    xcb_shm_query_version_reply_t* version = xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const bool usable = version != nullptr && geometry != nullptr && TakesBGRA(connection, window, geometry->depth);
    const uint8_t depth = geometry != nullptr ? geometry->depth : 0;
    const int width = geometry != nullptr ? geometry->width : 0, height = geometry != nullptr ? geometry->height : 0;
    std::free(version);
    std::free(geometry);
    if (!usable)
    {
        xcb_disconnect(connection);
        return nullptr;
    }
    std::unique_ptr<EAGLShmPresenter> presenter(new EAGLShmPresenter(connection, window, depth));
    presenter->PrepareAhead(width, height);
    return presenter;
}

EAGLShmPresenter::EAGLShmPresenter(xcb_connection_t* connection, uint32_t window, uint8_t depth)
    : m_Connection(connection), m_Window(window), m_Depth(depth)
{
    m_GC = xcb_generate_id(m_Connection);
    // Sent unchecked: an error here comes as an event, and makes the Present that finds it return
    // false.
    xcb_create_gc(m_Connection, m_GC, m_Window, 0, nullptr);
}

EAGLShmPresenter::~EAGLShmPresenter()
{
    // The thread may still be filling the segments, and destroying a std::thread that was not
    // joined ends the process. The connection goes last because Release still waits and detaches
    // on it.
    FinishPreparing();
    for (Segment& segment : m_Segments)
        Release(segment);
    xcb_free_gc(m_Connection, m_GC);
    xcb_disconnect(m_Connection);
}

bool EAGLShmPresenter::WindowSize(int& width, int& height)
{
    // A round trip on every call. It touches nothing the preparing thread writes, and XCB lets
    // threads share a connection, so it need not wait for that thread.
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_Connection, xcb_get_geometry(m_Connection, m_Window), nullptr);
    if (geometry == nullptr)
        return false;
    width = geometry->width;
    height = geometry->height;
    std::free(geometry);
    return true;
}

// The first present would otherwise make the segments (a round trip each), and its copies
// fault in every page of them and of the rows: about 2 ms on the first frame's path, which
// this thread takes while the presenting context still compiles its resolve.
void EAGLShmPresenter::PrepareAhead(int width, int height)
{
    if (width <= 0 || height <= 0 || width > 0x7fff || height > 0x7fff)
        return;
    try
    {
        // No GL is called here, since the context is current on the presenting thread. Until
        // FinishPreparing has joined, the segments, rows and size belong to this thread.
        m_Preparing = std::thread([this, width, height] {
            if (!Resize(width, height))
                return;
            const size_t bytes = size_t(width) * size_t(height) * 4u;
            for (Segment& segment : m_Segments)
                std::memset(segment.pixels, 0, bytes);
            std::memset(m_Rows.get(), 0, bytes);
        });
    }
    catch (const std::system_error&)
    {
        // Made at the first present instead.
    }
}

void EAGLShmPresenter::FinishPreparing()
{
    // Not joinable once joined or when the thread never started, so later presents pass straight
    // through.
    if (m_Preparing.joinable())
        m_Preparing.join();
}

void EAGLShmPresenter::WaitUntilRead(Segment& segment)
{
    if (!segment.waiting)
        return;
    // The server handles a connection's requests in order, so the reply to the request sent after
    // the put shows that the put has finished reading the segment. The cookie is rebuilt from the
    // stored sequence number; what the reply says does not matter.
    xcb_get_input_focus_cookie_t cookie{ segment.sequence };
    std::free(xcb_get_input_focus_reply(m_Connection, cookie, nullptr));
    segment.waiting = false;
}

void EAGLShmPresenter::Release(Segment& segment)
{
    // Waits first, so the memory is not let go under a put. Each part is tested separately because
    // a failed Resize can leave a segment mapped but not attached; the reset makes a second call
    // do nothing.
    WaitUntilRead(segment);
    if (segment.id != 0)
        xcb_shm_detach(m_Connection, segment.id);
    if (segment.pixels != nullptr)
        shmdt(segment.pixels);
    segment = Segment{};
}

bool EAGLShmPresenter::Resize(int width, int height)
{
    for (Segment& segment : m_Segments)
        Release(segment);
    // Stays zero if a step below fails, so the next Present sees another size and tries again
    // instead of using half-made segments.
    m_Width = m_Height = 0;
    const size_t bytes = size_t(width) * size_t(height) * 4u;
    for (Segment& segment : m_Segments)
    {
        const int memory = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (memory < 0)
            return false;
        void* mapped = shmat(memory, nullptr, 0);
        if (mapped == reinterpret_cast<void*>(-1))
        {
            shmctl(memory, IPC_RMID, nullptr);
            return false;
        }
        // Stored before the attach, so that Release unmaps it if the server refuses.
        segment.pixels = static_cast<unsigned char*>(mapped);
        const uint32_t id = xcb_generate_id(m_Connection);
        // The check waits for the server's answer, so the removal mark below comes after the
        // server has attached. The last argument attaches it read-only for the server.
        xcb_generic_error_t* error = xcb_request_check(m_Connection, xcb_shm_attach_checked(m_Connection, id, uint32_t(memory), 1));
        // Marked for removal at once: it goes when both sides have let go, also after a crash.
        shmctl(memory, IPC_RMID, nullptr);
        if (error != nullptr)
        {
            std::free(error);
            return false;
        }
        // Set only after a successful attach: Release detaches whatever has a nonzero id.
        segment.id = id;
    }
    m_Rows.reset(new unsigned char[bytes]);
    m_Width = width;
    m_Height = height;
    return true;
}

bool EAGLShmPresenter::Present(int width, int height)
{
    FinishPreparing();
    // The upper limit keeps the casts to uint16_t below exact, and the largest buffer, 32767 *
    // 32767 * 4 bytes, just under 4 GiB.
    if (width <= 0 || height <= 0 || width > 0x7fff || height > 0x7fff || xcb_connection_has_error(m_Connection))
        return false;
    if ((width != m_Width || height != m_Height) && !Resize(width, height))
        return false;
    // The two segments take turns, so the server can still read the last frame while this one is
    // written.
    Segment& segment = m_Segments[m_Next];
    m_Next ^= 1;
    const size_t stride = size_t(width) * 4u;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // Read into plain memory before the wait, which gives the server that much longer to finish
    // with the segment. The pointer is a client address, so no pixel pack buffer may be bound.
    glReadPixels(0, 0, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, m_Rows.get());
    // The server may still be reading this segment's put of two frames ago.
    WaitUntilRead(segment);
    // GL's first row is the bottom one and X's the top one: with height 3, window row 0 comes from
    // GL row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(segment.pixels + size_t(y) * stride, m_Rows.get() + size_t(height - 1 - y) * stride, stride);
    xcb_shm_put_image(m_Connection, m_Window, m_GC, uint16_t(width), uint16_t(height), 0, 0, uint16_t(width), uint16_t(height), 0, 0, m_Depth,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment.id, 0);
    // Has to follow the put directly on this connection, as its reply stands for the put's end.
    segment.sequence = xcb_get_input_focus(m_Connection).sequence;
    segment.waiting = true;
    // XCB only queues requests; without the flush the frame could stay in its buffer.
    xcb_flush(m_Connection);
    // Errors of the puts (the window gone) come as events; nothing else is asked for.
    bool failed = false;
    // Polling does not block, so an error may belong to an earlier frame's put. The loop runs
    // until the queue is empty and frees each event; response type 0 marks an error.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_Connection))
    {
        failed = failed || event->response_type == 0;
        std::free(event);
    }
    return !failed && !xcb_connection_has_error(m_Connection);
}
