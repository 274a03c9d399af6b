#pragma once

// Keystrokes typed through the X server itself (its XTEST extension), as a keyboard would type
// them, so they reach the application by the road every real key takes: the X server, the
// platform plugin, the shortcut map, the focused widget. Needs a real X server (xvfb-run).
//
// The X libraries are looked up at run time: XTEST has no development files here, and Xlib's
// header defines macros (Status, Bool, None) that clash with the code under test.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>
#include <QTest>

#include <dlfcn.h>
#include <initializer_list>
#include <iterator>

namespace XKeystroke {

// X keysyms.
using KeySym = unsigned long;
inline constexpr KeySym control = 0xffe3;
inline constexpr KeySym alt = 0xffe9;

// Presses the keys in order and lets them go in reverse, as fingers do for a chord of
// modifiers and a key ({control, alt, 'i'}), and returns once the application has taken the
// release of the first key, the last to go: whatever the keys do has been done by then. Returns
// the reason when it could not type, else an empty text.
inline QString chord(std::initializer_list<KeySym> keys)
{
    struct Display;
    using Open = Display *(*)(const char *);
    using Keycode = unsigned char (*)(Display *, KeySym);
    using Sync = int (*)(Display *, int);
    using Close = int (*)(Display *);
    using FakeKey = int (*)(Display *, unsigned int, int, unsigned long);
    void *x11 = dlopen("libX11.so.6", RTLD_NOW);
    void *xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!x11 || !xtst)
        return QStringLiteral("libX11.so.6 or libXtst.so.6 cannot be loaded");
    const auto open = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
    const auto keycode = reinterpret_cast<Keycode>(dlsym(x11, "XKeysymToKeycode"));
    const auto sync = reinterpret_cast<Sync>(dlsym(x11, "XSync"));
    const auto close = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
    const auto fake = reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent"));
    if (!open || !keycode || !sync || !close || !fake)
        return QStringLiteral("an X call is missing");
    Display *display = open(nullptr);
    if (!display)
        return QStringLiteral("no X display");
    // The X key code of a key event is its native scan code.
    struct Release : QObject
    {
        quint32 code = 0;
        bool taken = false;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::KeyRelease
                && static_cast<QKeyEvent *>(event)->nativeScanCode() == code)
                taken = true;
            return false;
        }
    } last;
    last.code = keycode(display, *keys.begin());
    QCoreApplication::instance()->installEventFilter(&last);
    for (const KeySym key : keys)
        fake(display, keycode(display, key), 1, 0);
    for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
        fake(display, keycode(display, *key), 0, 0);
    sync(display, 0);
    close(display);
    if (!QTest::qWaitFor([&last] { return last.taken; }, 5000))
        return QStringLiteral("the application never took the keys");
    return {};
}

} // namespace XKeystroke
