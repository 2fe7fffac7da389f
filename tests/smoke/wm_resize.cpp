// Waits for a top-level window with the given title, resizes it as a user dragging its border would, and
// waits until the window settles. Exit code 0 when its final size is the expected one.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "XWindows.h"

using smoke::findWindow;

namespace {

void sizeOf(Display* display, Window window, int& width, int& height)
{
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    width = attributes.width;
    height = attributes.height;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 6) {
        std::fprintf(stderr, "usage: wm_resize TITLE WIDTH HEIGHT EXPECTED_WIDTH EXPECTED_HEIGHT\n");
        return 2;
    }
    const std::string title = argv[1];
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    const int expectedWidth = std::atoi(argv[4]), expectedHeight = std::atoi(argv[5]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "wm_resize: no display\n");
        return 2;
    }
    Window window = 0;
    for (int tries = 0; tries < 300 && !window; ++tries) {
        window = findWindow(display, DefaultRootWindow(display), title);
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!window) {
        std::fprintf(stderr, "wm_resize: no window titled '%s'\n", title.c_str());
        return 1;
    }
    // Let the program finish its start-up passes first.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    XResizeWindow(display, window, width, height);
    XSync(display, False);

    // Settled: the same size seen for half a second, within ten seconds.
    int lastWidth = -1, lastHeight = -1, stable = 0;
    for (int tries = 0; tries < 100 && stable < 5; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        int w = 0, h = 0;
        sizeOf(display, window, w, h);
        stable = w == lastWidth && h == lastHeight ? stable + 1 : 0;
        lastWidth = w;
        lastHeight = h;
    }
    XCloseDisplay(display);
    std::printf("resized to %dx%d, settled at %dx%d\n", width, height, lastWidth, lastHeight);
    return lastWidth == expectedWidth && lastHeight == expectedHeight ? 0 : 1;
}
