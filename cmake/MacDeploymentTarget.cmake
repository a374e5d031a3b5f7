# The oldest macOS the program runs on (10.15: UserNotifications needs 10.14, and the code's
# @available guards are checked against 10.15). project() reads it, so the top CMakeLists.txt
# includes this file before project(); the bundle's Info.plist states it as LSMinimumSystemVersion,
# and tests/mac/ checks the code's availability against it. Other systems ignore it.
set(CMAKE_OSX_DEPLOYMENT_TARGET 10.15 CACHE STRING "The oldest macOS the program runs on")
