// Waits until one pixel of an X11 window has a given colour: how the end-to-end figures tell that a
// page has been drawn, not only that its window is mapped. It reads the pixel every 5 ms, so the
// moment it reports is close to the moment of drawing.
//
// usage: corvane-e2e-wait-for-pixel WINDOW-ID X Y RRGGBB TIMEOUT-MS
// Exits 0 once the pixel has the colour, 1 when the time runs out first, 2 on bad arguments.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

bool parse(const char* text, int base, unsigned long& value)
{
    char* end = nullptr;
    value = std::strtoul(text, &end, base);
    return end != text && *end == '\0';
}

// The pixel's colour as 0xRRGGBB, or -1 while it cannot be read (the window is not viewable yet).
long pixelAt(Display* display, Window window, int x, int y)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return -1;
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return -1;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return static_cast<long>(pixel & 0xFFFFFF); // the 24-bit TrueColor visual of the test server
}

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    unsigned long window = 0, x = 0, y = 0, colour = 0, timeoutMs = 0;
    if (argc != 6 || !parse(argv[1], 0, window) || !parse(argv[2], 10, x) || !parse(argv[3], 10, y)
        || !parse(argv[4], 16, colour) || !parse(argv[5], 10, timeoutMs)) {
        std::fprintf(stderr, "usage: corvane-e2e-wait-for-pixel WINDOW-ID X Y RRGGBB TIMEOUT-MS\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors); // a window that goes away is a timeout, not a crash
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 1;
    while (std::chrono::steady_clock::now() < deadline) {
        if (pixelAt(display, window, static_cast<int>(x), static_cast<int>(y)) == static_cast<long>(colour)) {
            status = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XCloseDisplay(display);
    return status;
}
