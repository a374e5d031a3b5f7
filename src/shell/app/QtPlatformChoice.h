#pragma once

// The Qt platform the program runs on, chosen before QGuiApplication exists.
//
// A Wayland program sees the clipboard through Qt only while one of its windows has the keyboard
// focus, which a program that lives in the tray almost never has. Where the compositor offers a
// data-control protocol the program reads the clipboard through it and Qt's choice stands. Where it
// offers none but XWayland is reachable, the whole program runs on XWayland (xcb): the compositor
// keeps the X11 clipboard in step with its own, and an X11 client sees every change. A
// QT_QPA_PLATFORM set by the user is always respected.

namespace corvane::shell {

// Sets QT_QPA_PLATFORM=xcb in the case above (and says so on the console); does nothing otherwise.
void chooseQtPlatform();

} // namespace corvane::shell
