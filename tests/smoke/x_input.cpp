// Acts on a top-level window as a user would, through the XTest extension: waits for the window with the given
// title, then runs its commands in order, coordinates relative to the window's top-left corner:
//   click X Y          left click
//   type TEXT          types the letters of TEXT (ASCII letters, digits, blank and apostrophe)
//   key NAME           presses and releases one key named as X names it (Return, Escape, Tab...)
//   wait MS            lets the program work
//   reddish X Y W H    prints how many pixels of the rectangle are a strong red (as the loan banner's text)
// Exit code 0 when every command ran.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "XWindows.h"

using smoke::findWindow;

namespace {

void pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void click(Display* display, int x, int y)
{
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
    pause(100);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

void type(Display* display, const std::string& text)
{
    for (char c : text) {
        KeySym symbol = c == ' ' ? XK_space : c == '\'' ? XK_apostrophe : static_cast<KeySym>(c);
        const bool upper = c >= 'A' && c <= 'Z';
        if (upper)
            symbol = static_cast<KeySym>(c - 'A' + 'a');
        const KeyCode code = XKeysymToKeycode(display, symbol);
        const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
        if (upper)
            XTestFakeKeyEvent(display, shift, True, CurrentTime);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        if (upper)
            XTestFakeKeyEvent(display, shift, False, CurrentTime);
        XFlush(display);
        pause(30);
    }
}

bool key(Display* display, const char* name)
{
    const KeySym symbol = XStringToKeysym(name);
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (!code)
        return false;
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    return true;
}

long reddish(Display* display, Window window, int x, int y, int w, int h)
{
    XImage* image =
        XGetImage(display, window, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    long count = 0;
    for (int row = 0; row < h; ++row) {
        for (int column = 0; column < w; ++column) {
            const unsigned long pixel = XGetPixel(image, column, row);
            const unsigned long red = (pixel >> 16) & 0xff, green = (pixel >> 8) & 0xff, blue = pixel & 0xff;
            if (red > 200 && green < 100 && blue < 70)
                ++count;
        }
    }
    XDestroyImage(image);
    return count;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: x_input TITLE [click X Y | type TEXT | key NAME | wait MS | reddish X Y W H]...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    int event, error, major, minor;
    if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "x_input: no display with the XTest extension\n");
        return 2;
    }
    Window window = 0;
    for (int tries = 0; tries < 300 && !window; ++tries) {
        window = findWindow(display, DefaultRootWindow(display), argv[1]);
        if (!window)
            pause(100);
    }
    if (!window) {
        std::fprintf(stderr, "x_input: no window titled '%s'\n", argv[1]);
        return 1;
    }
    int originX = 0, originY = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &originX, &originY, &child);

    for (int i = 2; i < argc; ++i) {
        const std::string command = argv[i];
        const auto number = [&](int offset) { return i + offset < argc ? std::atoi(argv[i + offset]) : 0; };
        if (command == "click" && i + 2 < argc) {
            click(display, originX + number(1), originY + number(2));
            i += 2;
        } else if (command == "type" && i + 1 < argc) {
            type(display, argv[++i]);
        } else if (command == "key" && i + 1 < argc) {
            if (!key(display, argv[++i])) {
                std::fprintf(stderr, "x_input: no key named '%s'\n", argv[i]);
                return 2;
            }
        } else if (command == "wait" && i + 1 < argc) {
            pause(number(1));
            ++i;
        } else if (command == "reddish" && i + 4 < argc) {
            std::printf("reddish %ld\n", reddish(display, window, number(1), number(2), number(3), number(4)));
            std::fflush(stdout);
            i += 4;
        } else {
            std::fprintf(stderr, "x_input: bad command '%s'\n", command.c_str());
            return 2;
        }
    }
    XCloseDisplay(display);
    return 0;
}
