#pragma once

// The start-up benchmark's screen: an Xvfb of its own, and an X client on it that sees a
// program's first top-level window appear and reads back what the screen shows of it. Both
// programs are watched only from outside, through the X server, so "painted" means the same for
// a Qt 6 program and a Qt 5 one.

#include "BenchTiming.h"

#include <QImage>
#include <QString>

#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace XScreen {

using Clock = std::chrono::steady_clock;

// What the screen showed of a window at one moment: its pixels, without the unused top byte.
struct Frame
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    // A window nothing has been drawn into yet shows one colour: the root's black behind it, or
    // the single background its toolkit cleared it to.
    bool blank() const
    {
        for (const std::uint32_t pixel : pixels) {
            if (pixel != pixels.front())
                return false;
        }
        return true;
    }

    // A window whose whole area its program has drawn: no part of it still shows the root's
    // black that an unpainted window reads back as (a window is cut into a grid of 8 by 8 cells,
    // and no cell may be all black), and it has at least `paneColours` distinct colours, as a
    // window with its panes, text and icons has from anti-aliasing alone, where a window cleared
    // to its background and a frame or two has a handful.
    static constexpr std::size_t paneColours = 64;
    bool painted() const
    {
        if (pixels.empty() || blank())
            return false;
        constexpr int cells = 8;
        for (int row = 0; row < cells; ++row) {
            for (int column = 0; column < cells; ++column) {
                if (allBlack(column * width / cells, row * height / cells,
                        (column + 1) * width / cells, (row + 1) * height / cells))
                    return false;
            }
        }
        std::unordered_set<std::uint32_t> colours;
        for (const std::uint32_t pixel : pixels) {
            if (colours.insert(pixel).second && colours.size() >= paneColours)
                return true;
        }
        return false;
    }

    // How many pixels differ from another frame; every pixel when the size changed.
    std::size_t differences(const Frame &other) const
    {
        if (width != other.width || height != other.height)
            return pixels.size() + other.pixels.size();
        std::size_t count = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i)
            count += pixels[i] != other.pixels[i];
        return count;
    }

private:
    bool allBlack(int left, int top, int right, int bottom) const
    {
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                if (pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] != 0)
                    return false;
            }
        }
        return true;
    }
};

// Keeps the frame as an image file, for a person to look at what was measured.
inline void keep(const Frame &frame, const QString &path)
{
    QImage image(frame.width, frame.height, QImage::Format_RGB32);
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(image.scanLine(y), frame.pixels.data() + std::size_t(y) * frame.width,
            std::size_t(frame.width) * 4);
    BenchTiming::require(image.save(path), "The benchmark could not keep " + path.toStdString());
}

// A rectangle of the screen, or of a window in the window's own pixels.
struct Area
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class Screen
{
public:
    static constexpr int width = 1920;
    static constexpr int height = 1080;

    // Starts Xvfb on a display number it picks itself (-displayfd), with a black root so a
    // window not yet painted reads back blank, and connects to it.
    Screen()
    {
        int ready[2];
        BenchTiming::require(pipe(ready) == 0, "The pipe for Xvfb's display number failed");
        m_server = fork();
        if (m_server == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-br",
                "-nolisten", "tcp", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        pollfd wait {ready[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 10000) > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        BenchTiming::require(!number.empty(), "Xvfb did not start within 10 s");
        m_name = ":" + number;
        m_connection = xcb_connect(m_name.c_str(), nullptr);
        BenchTiming::require(!xcb_connection_has_error(m_connection),
            "The benchmark could not connect to its Xvfb on " + m_name);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // Structure events of the root's children: every top-level window's map, since no
        // window manager reparents them.
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        m_pidAtom = atom("_NET_WM_PID");
        m_nameAtom = atom("_NET_WM_NAME");
        m_utf8Atom = atom("UTF8_STRING");
        xcb_flush(m_connection);
    }

    ~Screen()
    {
        xcb_disconnect(m_connection);
        kill(m_server, SIGTERM);
        waitpid(m_server, nullptr, 0);
    }

    Screen(const Screen &) = delete;
    Screen &operator=(const Screen &) = delete;

    const std::string &name() const { return m_name; }

    // Drops the events of earlier programs, so a map seen next belongs to the program started
    // after this call.
    void forget()
    {
        xcb_flush(m_connection);
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
    }

    // The first top-level window mapped by `pid`, as its _NET_WM_PID says; none once the
    // deadline passes or `alive` answers false.
    template <typename Alive>
    std::optional<xcb_window_t> mappedBy(pid_t pid, Clock::time_point deadline, Alive alive)
    {
        while (Clock::now() < deadline && alive()) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event) {
                BenchTiming::require(!xcb_connection_has_error(m_connection),
                    "The benchmark lost its connection to Xvfb");
                pollfd wait {xcb_get_file_descriptor(m_connection), POLLIN, 0};
                poll(&wait, 1, 5);
                continue;
            }
            std::optional<xcb_window_t> found;
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (!map->override_redirect && map->event == m_root
                    && windowPid(map->window) == pid)
                    found = map->window;
            }
            std::free(event);
            if (found)
                return found;
        }
        return std::nullopt;
    }

    // Where the window stands on the screen and its size; none once the window has gone.
    std::optional<Area> geometry(xcb_window_t window)
    {
        const auto answer = reply(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
        if (!answer)
            return std::nullopt;
        return Area {answer->x, answer->y, answer->width, answer->height};
    }

    // What the screen shows of the window now, or of that area of it, clipped to the screen;
    // none once the window has gone.
    std::optional<Frame> grab(xcb_window_t window, std::optional<Area> area = std::nullopt)
    {
        forget();
        std::optional<Area> shown = geometry(window);
        if (!shown)
            return std::nullopt;
        if (area)
            shown = Area {shown->left + area->left, shown->top + area->top,
                std::min(area->width, shown->width - area->left),
                std::min(area->height, shown->height - area->top)};
        const int left = std::max<int>(shown->left, 0);
        const int top = std::max<int>(shown->top, 0);
        const int right = std::min<int>(shown->left + shown->width, width);
        const int bottom = std::min<int>(shown->top + shown->height, height);
        if (right <= left || bottom <= top)
            return Frame {};
        // The root's pixels within the window: what the screen shows, children and GL
        // surfaces included.
        const auto image = reply(xcb_get_image_reply(m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, std::int16_t(left),
                std::int16_t(top), std::uint16_t(right - left), std::uint16_t(bottom - top), ~0u),
            nullptr));
        if (!image)
            return std::nullopt;
        Frame frame {right - left, bottom - top, {}};
        const auto *data = reinterpret_cast<const std::uint32_t *>(xcb_get_image_data(image.get()));
        frame.pixels.assign(data, data + std::size_t(frame.width) * std::size_t(frame.height));
        for (std::uint32_t &pixel : frame.pixels)
            pixel &= 0x00ffffffu;
        return frame;
    }

    // The window's title, as the program set it.
    std::string title(xcb_window_t window)
    {
        std::string utf8 = text(window, m_nameAtom, m_utf8Atom);
        return utf8.empty() ? text(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) : utf8;
    }

private:
    template <typename T> static std::unique_ptr<T, decltype(&std::free)> reply(T *pointer)
    {
        return {pointer, &std::free};
    }

    xcb_atom_t atom(const char *name)
    {
        const auto answer = reply(xcb_intern_atom_reply(m_connection,
            xcb_intern_atom(
                m_connection, 0, std::uint16_t(std::char_traits<char>::length(name)), name),
            nullptr));
        BenchTiming::require(bool(answer), std::string("Xvfb did not name the atom ") + name);
        return answer->atom;
    }

    std::optional<pid_t> windowPid(xcb_window_t window)
    {
        const auto property = reply(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        if (!property || xcb_get_property_value_length(property.get()) != 4)
            return std::nullopt;
        return pid_t(*static_cast<const std::uint32_t *>(xcb_get_property_value(property.get())));
    }

    std::string text(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        const auto answer = reply(xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, 0, window, property, type, 0, 1024), nullptr));
        if (!answer)
            return {};
        const auto *value = static_cast<const char *>(xcb_get_property_value(answer.get()));
        return std::string(value, std::size_t(xcb_get_property_value_length(answer.get())));
    }

    pid_t m_server = -1;
    std::string m_name;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0;
    xcb_atom_t m_nameAtom = 0;
    xcb_atom_t m_utf8Atom = 0;
};

} // namespace XScreen
