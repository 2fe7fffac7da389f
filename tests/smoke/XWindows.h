#pragma once

// Finding the program's top-level window by its title, for the real-window smoke helpers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace smoke {

// A window may vanish between being listed and being read (a program makes and drops windows while it starts):
// the request then fails with BadWindow, which only means that this window is gone. Other errors end the helper,
// as Xlib's own handler does.
inline int ignoreVanishedWindows(Display* display, XErrorEvent* event)
{
    if (event->error_code == BadWindow)
        return 0;
    char text[256];
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "X error: %s (request %d)\n", text, event->request_code);
    std::exit(1);
}

// The window's UTF-8 title (_NET_WM_NAME), else its WM_NAME.
inline std::string windowTitle(Display* display, Window window)
{
    Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netWmName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

inline bool isViewable(Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// The first viewable window under parent, depth first, whose title is title; 0 when none.
inline Window findWindow(Display* display, Window parent, const std::string& title)
{
    XSetErrorHandler(ignoreVanishedWindows);
    Window root, parentOut, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (windowTitle(display, children[i]) == title && isViewable(display, children[i]))
            found = children[i];
        else
            found = findWindow(display, children[i], title);
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace smoke
