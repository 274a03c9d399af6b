#pragma once

// A pointer moved and pressed through the X server itself (its XTEST extension), as a mouse
// moves it, so a drag reaches a program by the road every real drag takes, whatever toolkit the
// program uses. One connection a pointer: a thread of its own may drive it while another reads
// the screen.
//
// The X libraries are looked up at run time: XTEST has no development files here, and Xlib's
// header defines macros (Status, Bool, None) that clash with the code around it.

#include "BenchTiming.h"

#include <dlfcn.h>

#include <string>

class XPointer
{
public:
    explicit XPointer(const std::string &display)
    {
        m_x11 = dlopen("libX11.so.6", RTLD_NOW);
        m_xtst = dlopen("libXtst.so.6", RTLD_NOW);
        BenchTiming::require(m_x11 && m_xtst, "libX11.so.6 or libXtst.so.6 cannot be loaded");
        const auto open = reinterpret_cast<Open>(dlsym(m_x11, "XOpenDisplay"));
        m_flush = reinterpret_cast<Flush>(dlsym(m_x11, "XSync"));
        m_close = reinterpret_cast<Close>(dlsym(m_x11, "XCloseDisplay"));
        m_motion = reinterpret_cast<Motion>(dlsym(m_xtst, "XTestFakeMotionEvent"));
        m_button = reinterpret_cast<Button>(dlsym(m_xtst, "XTestFakeButtonEvent"));
        BenchTiming::require(open && m_flush && m_close && m_motion && m_button,
            "An X call the pointer needs is missing");
        m_display = open(display.c_str());
        BenchTiming::require(m_display != nullptr, "The pointer could not open display " + display);
    }

    ~XPointer()
    {
        m_close(m_display);
        dlclose(m_xtst);
        dlclose(m_x11);
    }

    XPointer(const XPointer &) = delete;
    XPointer &operator=(const XPointer &) = delete;

    // To that point of the screen; the event is in the server when this returns.
    void moveTo(int x, int y)
    {
        m_motion(m_display, 0, x, y, 0);
        m_flush(m_display, 0);
    }
    // The left button.
    void press() { button(true); }
    void release() { button(false); }

private:
    struct Display;
    using Open = Display *(*)(const char *);
    using Flush = int (*)(Display *, int);
    using Close = int (*)(Display *);
    using Motion = int (*)(Display *, int, int, int, unsigned long);
    using Button = int (*)(Display *, unsigned int, int, unsigned long);

    void button(bool down)
    {
        m_button(m_display, 1, down ? 1 : 0, 0);
        m_flush(m_display, 0);
    }

    void *m_x11 = nullptr;
    void *m_xtst = nullptr;
    Display *m_display = nullptr;
    Flush m_flush = nullptr;
    Close m_close = nullptr;
    Motion m_motion = nullptr;
    Button m_button = nullptr;
};
