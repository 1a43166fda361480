// edi060-late-maximise-wm: a window manager for the tests that maximises late, as a slow desktop
// does. A window that asks to be maximised is mapped at once, at the size it asked for, so it is
// exposed before anything else happens to it; only after a pause is it made to fill the work area,
// and only then does its _NET_WM_STATE say _NET_WM_STATE_MAXIMIZED_VERT and _HORZ (the property
// tells the window's state as it is, as EWMH asks). A run that takes the first expose, or the
// window's state while it waits, for the window's placing goes on while the window is still at
// its own size.
//
//   edi060-late-maximise-wm [--pause-ms MS] [--panel PX]
//
// The work area (_NET_WORKAREA) leaves PX rows at the bottom of the screen to a panel that is not
// drawn (default 30), so a maximised window is smaller than the screen. The pause is 600 ms unless
// given: longer than the 150 ms a placed window is left quiet before a run takes the thread, and
// well within the 2 s a window is given to be placed. It advertises itself as an EWMH window
// manager (_NET_SUPPORTING_WM_CHECK, _NET_SUPPORTED), puts no frame around windows
// (_NET_FRAME_EXTENTS 0), minimises on WM_CHANGE_STATE (unmapped, WM_STATE Iconic,
// _NET_WM_STATE_HIDDEN) and gives a window its size back at once when it asks to be restored. It
// ends when the X server goes away.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kWmStateNormal = 1;
constexpr uint32_t kWmStateIconic = 3;
constexpr uint32_t kWmStateWithdrawn = 0;
constexpr uint32_t kNetWmStateAdd = 1;
constexpr uint32_t kNetWmStateToggle = 2;

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> own(T* reply) {
    return Reply<T>(reply, &std::free);
}

struct Atoms {
    xcb_atom_t supported, check, wmName, utf8, wmPid, state, maxVert, maxHorz, hidden, workArea,
        frameExtents, wmState, changeState;
};

// What the window manager keeps of a top-level window it has been asked to map.
// What the window manager keeps of a window it manages: one it was asked to map, from then until
// the window withdraws (unmaps itself) or is destroyed. A withdrawn window's _NET_WM_STATE is the
// window's own to set before it maps again.
struct Managed {
    bool mapped = false;
    bool wantsMaximised = false; // asked for, done or not
    bool maximised = false;      // made to fill the work area
    bool pending = false;        // to be maximised at due
    Clock::time_point due;       // when a pending maximise happens
    xcb_rectangle_t restore{};   // the size and place before the maximise
    int ownUnmaps = 0;           // unmaps made here (minimising), not by the window
};

class LateMaximiseWm {
public:
    LateMaximiseWm(xcb_connection_t* c, xcb_screen_t* s, std::chrono::milliseconds pause, int panel)
        : m_c(c), m_screen(s),
          m_pause(pause), m_workArea{
                              0, 0, s->width_in_pixels,
                              static_cast<uint16_t>(std::max(1, s->height_in_pixels - panel))} {}

    bool start() {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT |
                              XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        auto error = own(xcb_request_check(
            m_c, xcb_change_window_attributes_checked(m_c, root(), XCB_CW_EVENT_MASK, &mask)));
        if (error) {
            std::fprintf(stderr, "edi060-late-maximise-wm: another window manager holds the "
                                 "display\n");
            return false;
        }
        m_atoms = {atom("_NET_SUPPORTED"),
                   atom("_NET_SUPPORTING_WM_CHECK"),
                   atom("_NET_WM_NAME"),
                   atom("UTF8_STRING"),
                   atom("_NET_WM_PID"),
                   atom("_NET_WM_STATE"),
                   atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                   atom("_NET_WM_STATE_MAXIMIZED_HORZ"),
                   atom("_NET_WM_STATE_HIDDEN"),
                   atom("_NET_WORKAREA"),
                   atom("_NET_FRAME_EXTENTS"),
                   atom("WM_STATE"),
                   atom("WM_CHANGE_STATE")};
        const Atoms& a = m_atoms;
        const xcb_atom_t supported[] = {a.supported, a.check,  a.wmName,   a.state,       a.maxVert,
                                        a.maxHorz,   a.hidden, a.workArea, a.frameExtents};
        setAtoms(root(), a.supported, supported, std::size(supported));
        const uint32_t area[] = {static_cast<uint32_t>(m_workArea.x),
                                 static_cast<uint32_t>(m_workArea.y), m_workArea.width,
                                 m_workArea.height};
        setCardinals(root(), a.workArea, area, std::size(area));

        // The check window, named, last: a program that finds it finds everything else set.
        const xcb_window_t check = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, check, root(), -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const std::string name = "edi060-late-maximise-wm";
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, check, a.wmName, a.utf8, 8,
                            static_cast<uint32_t>(name.size()), name.data());
        const uint32_t pid = static_cast<uint32_t>(::getpid());
        setCardinals(check, a.wmPid, &pid, 1);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, check, a.check, XCB_ATOM_WINDOW, 32, 1,
                            &check);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, root(), a.check, XCB_ATOM_WINDOW, 32, 1,
                            &check);
        xcb_flush(m_c);
        return true;
    }

    // Handles the X server's events and the pending maximises until the server goes away.
    void run() {
        const int fd = xcb_get_file_descriptor(m_c);
        for (;;) {
            while (auto event = own(xcb_poll_for_event(m_c)))
                handle(event.get());
            maximiseDue();
            xcb_flush(m_c);
            if (xcb_connection_has_error(m_c))
                return;
            // Events read while waiting for a reply wait in the queue, not on the socket.
            if (auto event = own(xcb_poll_for_queued_event(m_c))) {
                handle(event.get());
                continue;
            }
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, waitMs());
        }
    }

private:
    xcb_window_t root() const { return m_screen->root; }

    xcb_atom_t atom(const char* name) {
        auto reply = own(xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    void setAtoms(xcb_window_t w, xcb_atom_t property, const xcb_atom_t* atoms, size_t n) {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, property, XCB_ATOM_ATOM, 32,
                            static_cast<uint32_t>(n), atoms);
    }

    void setCardinals(xcb_window_t w, xcb_atom_t property, const uint32_t* values, size_t n) {
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, property, XCB_ATOM_CARDINAL, 32,
                            static_cast<uint32_t>(n), values);
    }

    std::vector<xcb_atom_t> states(xcb_window_t w) {
        auto reply = own(xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, w, m_atoms.state, XCB_ATOM_ATOM, 0, 64), nullptr));
        if (!reply || reply->format != 32)
            return {};
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        return {values, values + xcb_get_property_value_length(reply.get()) / 4};
    }

    void setStates(xcb_window_t w, const std::vector<xcb_atom_t>& states) {
        setAtoms(w, m_atoms.state, states.data(), states.size());
    }

    static bool has(const std::vector<xcb_atom_t>& states, xcb_atom_t a) {
        return std::find(states.begin(), states.end(), a) != states.end();
    }

    static void put(std::vector<xcb_atom_t>& states, xcb_atom_t a, bool on) {
        const auto at = std::find(states.begin(), states.end(), a);
        if (on && at == states.end())
            states.push_back(a);
        else if (!on && at != states.end())
            states.erase(at);
    }

    bool wantsMaximised(const std::vector<xcb_atom_t>& states) const {
        return has(states, m_atoms.maxVert) && has(states, m_atoms.maxHorz);
    }

    void setWmState(xcb_window_t w, uint32_t state) {
        const uint32_t value[] = {state, XCB_NONE};
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, m_atoms.wmState, m_atoms.wmState, 32, 2,
                            value);
    }

    xcb_rectangle_t geometry(xcb_window_t w) {
        auto reply = own(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, w), nullptr));
        if (!reply)
            return {};
        return {reply->x, reply->y, reply->width, reply->height};
    }

    void place(xcb_window_t w, const xcb_rectangle_t& r) {
        const uint32_t values[] = {static_cast<uint32_t>(r.x), static_cast<uint32_t>(r.y), r.width,
                                   r.height};
        xcb_configure_window(m_c, w,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
    }

    void schedule(xcb_window_t w, Managed& m) {
        if (m.pending || m.maximised)
            return;
        m.pending = true;
        m.due = Clock::now() + m_pause;
        m.restore = geometry(w);
    }

    void unmaximise(xcb_window_t w, Managed& m) {
        m.pending = false;
        if (m.maximised)
            place(w, m.restore);
        m.maximised = false;
    }

    // The window's states as they are: maximised only once it fills the work area.
    void writeStates(xcb_window_t w, const Managed& m, std::vector<xcb_atom_t> s) {
        put(s, m_atoms.maxVert, m.maximised);
        put(s, m_atoms.maxHorz, m.maximised);
        put(s, m_atoms.hidden, !m.mapped);
        setStates(w, s);
    }

    void handle(const xcb_generic_event_t* event) {
        const bool synthetic = event->response_type & 0x80;
        switch (event->response_type & 0x7f) {
        case XCB_MAP_REQUEST:
            mapRequested(reinterpret_cast<const xcb_map_request_event_t*>(event)->window);
            break;
        case XCB_CONFIGURE_REQUEST:
            configureRequested(reinterpret_cast<const xcb_configure_request_event_t*>(event));
            break;
        case XCB_CLIENT_MESSAGE:
            messaged(reinterpret_cast<const xcb_client_message_event_t*>(event));
            break;
        case XCB_UNMAP_NOTIFY:
            unmapped(reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window, synthetic);
            break;
        case XCB_DESTROY_NOTIFY:
            m_windows.erase(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window);
            break;
        default:
            break; // errors of requests on windows gone meanwhile among them
        }
    }

    // Mapped at once, at the size the window asked for; a maximise it asked for comes later. A
    // new window's wishes are in the _NET_WM_STATE it set before mapping; a minimised one's are
    // kept here.
    void mapRequested(xcb_window_t w) {
        const bool known = m_windows.count(w) != 0;
        Managed& m = m_windows[w];
        const std::vector<xcb_atom_t> s = states(w);
        if (!known)
            m.wantsMaximised = wantsMaximised(s);
        const uint32_t noFrame[] = {0, 0, 0, 0};
        setCardinals(w, m_atoms.frameExtents, noFrame, std::size(noFrame));
        m.mapped = true;
        writeStates(w, m, s);
        setWmState(w, kWmStateNormal);
        xcb_map_window(m_c, w);
        if (m.wantsMaximised)
            schedule(w, m);
    }

    void configureRequested(const xcb_configure_request_event_t* e) {
        const auto found = m_windows.find(e->window);
        if (found != m_windows.end() && found->second.maximised) {
            // A maximised window keeps the work area; it is told where it stands (ICCCM 4.1.5).
            const xcb_rectangle_t r = geometry(e->window);
            xcb_configure_notify_event_t notify{};
            notify.response_type = XCB_CONFIGURE_NOTIFY;
            notify.event = e->window;
            notify.window = e->window;
            notify.x = r.x;
            notify.y = r.y;
            notify.width = r.width;
            notify.height = r.height;
            xcb_send_event(m_c, 0, e->window, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&notify));
            return;
        }
        std::vector<uint32_t> values;
        const uint16_t mask = e->value_mask;
        if (mask & XCB_CONFIG_WINDOW_X)
            values.push_back(static_cast<uint32_t>(e->x));
        if (mask & XCB_CONFIG_WINDOW_Y)
            values.push_back(static_cast<uint32_t>(e->y));
        if (mask & XCB_CONFIG_WINDOW_WIDTH)
            values.push_back(e->width);
        if (mask & XCB_CONFIG_WINDOW_HEIGHT)
            values.push_back(e->height);
        if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH)
            values.push_back(e->border_width);
        if (mask & XCB_CONFIG_WINDOW_SIBLING)
            values.push_back(e->sibling);
        if (mask & XCB_CONFIG_WINDOW_STACK_MODE)
            values.push_back(e->stack_mode);
        xcb_configure_window(m_c, e->window, mask, values.data());
    }

    // Requests of managed windows only: a window not mapped yet sets its _NET_WM_STATE itself.
    void messaged(const xcb_client_message_event_t* e) {
        const auto found = m_windows.find(e->window);
        if (found == m_windows.end())
            return;
        const xcb_window_t w = e->window;
        Managed& m = found->second;
        if (e->type == m_atoms.changeState && e->data.data32[0] == kWmStateIconic) {
            if (!m.mapped)
                return;
            ++m.ownUnmaps;
            xcb_unmap_window(m_c, w);
            m.mapped = false;
            m.pending = false;
            setWmState(w, kWmStateIconic);
            writeStates(w, m, states(w));
            return;
        }
        if (e->type != m_atoms.state)
            return;
        std::vector<xcb_atom_t> s = states(w);
        put(s, m_atoms.maxVert, m.wantsMaximised);
        put(s, m_atoms.maxHorz, m.wantsMaximised);
        const uint32_t action = e->data.data32[0];
        for (const uint32_t a : {e->data.data32[1], e->data.data32[2]}) {
            if (a != XCB_ATOM_NONE)
                put(s, a, action == kNetWmStateAdd || (action == kNetWmStateToggle && !has(s, a)));
        }
        m.wantsMaximised = wantsMaximised(s);
        if (!m.wantsMaximised)
            unmaximise(w, m);
        else if (m.mapped)
            schedule(w, m);
        writeStates(w, m, s);
    }

    void unmapped(xcb_window_t w, bool synthetic) {
        const auto found = m_windows.find(w);
        if (found == m_windows.end())
            return;
        Managed& m = found->second;
        if (!synthetic && m.ownUnmaps > 0) {
            --m.ownUnmaps;
            return;
        }
        // The window withdrew itself: it is no longer the window manager's.
        m_windows.erase(found);
        setWmState(w, kWmStateWithdrawn);
    }

    void maximiseDue() {
        const Clock::time_point now = Clock::now();
        for (auto& [w, m] : m_windows) {
            if (!m.pending || m.due > now)
                continue;
            m.pending = false;
            if (!m.mapped)
                continue;
            place(w, m_workArea);
            m.maximised = true;
            writeStates(w, m, states(w));
        }
    }

    // Until the next pending maximise, or without end.
    int waitMs() const {
        const Clock::time_point now = Clock::now();
        int ms = -1;
        for (const auto& [w, m] : m_windows) {
            if (!m.pending)
                continue;
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(std::max(m.due - now, {})).count();
            ms = ms < 0 ? static_cast<int>(left) : std::min(ms, static_cast<int>(left));
        }
        return ms;
    }

    xcb_connection_t* m_c;
    xcb_screen_t* m_screen;
    std::chrono::milliseconds m_pause;
    xcb_rectangle_t m_workArea;
    Atoms m_atoms{};
    std::map<xcb_window_t, Managed> m_windows;
};

} // namespace

int main(int argc, char** argv) {
    int pauseMs = 600;
    int panel = 30;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pause-ms" && i + 1 < argc)
            pauseMs = std::atoi(argv[++i]);
        else if (arg == "--panel" && i + 1 < argc)
            panel = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: edi060-late-maximise-wm [--pause-ms MS] [--panel PX]\n");
            return 2;
        }
    }
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "edi060-late-maximise-wm: no X server at DISPLAY\n");
        xcb_disconnect(c);
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    LateMaximiseWm wm(c, it.data, std::chrono::milliseconds(pauseMs), panel);
    const bool started = wm.start();
    if (started)
        wm.run();
    xcb_disconnect(c);
    return started ? 0 : 1;
}
