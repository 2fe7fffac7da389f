// Waits for a top-level window with the given title, then for its frame (the window manager's decorated parent,
// a child of the root window) to lie wholly on the screen. Exit code 0 once it does; 5 with the frame's geometry
// when it still does not after the time given.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "XWindows.h"

namespace {

// The ancestor of window that is a child of the root: the frame under a reparenting window manager, the window
// itself without one.
Window frameOf(Display* display, Window window)
{
    for (;;) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

struct Box {
    int x = 0, y = 0;
    unsigned width = 0, height = 0;
};

bool boxOf(Display* display, Window window, Box& box)
{
    Window root;
    unsigned border, depth;
    return XGetGeometry(display, window, &root, &box.x, &box.y, &box.width, &box.height, &border, &depth);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: wm_frame TITLE [SECONDS]\n");
        return 2;
    }
    const std::string title = argv[1];
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 30;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "wm_frame: no display\n");
        return 2;
    }
    Box screen;
    boxOf(display, DefaultRootWindow(display), screen);
    Box frame;
    Box client;
    bool found = false;
    for (int tries = 0; tries < seconds * 10; ++tries) {
        if (const Window window = smoke::findWindow(display, DefaultRootWindow(display), title)) {
            const Window outer = frameOf(display, window);
            found = outer && boxOf(display, outer, frame) && boxOf(display, window, client);
            // Settled once framed (the frame larger than the window) and inside the screen.
            if (found && frame.height > client.height && frame.x >= 0 && frame.y >= 0 &&
                frame.x + int(frame.width) <= int(screen.width) && frame.y + int(frame.height) <= int(screen.height)) {
                std::printf("frame %ux%u at %d,%d on a %ux%u screen\n", frame.width, frame.height, frame.x, frame.y,
                            screen.width, screen.height);
                XCloseDisplay(display);
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!found)
        std::fprintf(stderr, "wm_frame: no window titled '%s'\n", title.c_str());
    else
        std::fprintf(stderr, "wm_frame: frame %ux%u at %d,%d (window %ux%u) is not wholly on the %ux%u screen\n",
                     frame.width, frame.height, frame.x, frame.y, client.width, client.height, screen.width,
                     screen.height);
    XCloseDisplay(display);
    return found ? 5 : 1;
}
