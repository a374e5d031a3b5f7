# cmake -DSOURCE_DIR=... -DBUILD_TARGET=... -DWORK_DIR=... -P CheckDeploymentTarget.cmake
# Fails unless the top CMakeLists.txt sets the macOS deployment target before project() (project()
# reads it), the target is 10.15, and the bundle's Info.plist states the same minimum system.

file(READ ${SOURCE_DIR}/CMakeLists.txt top)
string(FIND "${top}" "include(cmake/MacDeploymentTarget.cmake)" included)
string(REGEX MATCH "\nproject\\(" project_call "${top}")
string(FIND "${top}" "${project_call}" project_at)
if(included EQUAL -1 OR project_at EQUAL -1 OR NOT included LESS project_at)
    message(FATAL_ERROR "CMakeLists.txt must include cmake/MacDeploymentTarget.cmake before project()")
endif()

include(${SOURCE_DIR}/cmake/MacDeploymentTarget.cmake)
if(NOT CMAKE_OSX_DEPLOYMENT_TARGET VERSION_EQUAL 10.15 OR NOT BUILD_TARGET VERSION_EQUAL CMAKE_OSX_DEPLOYMENT_TARGET)
    message(FATAL_ERROR "deployment target ${CMAKE_OSX_DEPLOYMENT_TARGET} (build: ${BUILD_TARGET}), expected 10.15")
endif()

# The bundle's Info.plist as CMake fills it in for the corvane target.
configure_file(${SOURCE_DIR}/packaging/macos/Info.plist.in ${WORK_DIR}/Info.plist)
file(READ ${WORK_DIR}/Info.plist plist)
string(REGEX MATCH "<key>LSMinimumSystemVersion</key>[ \t\r\n]*<string>([^<]*)</string>" found "${plist}")
if(NOT found OR NOT CMAKE_MATCH_1 STREQUAL CMAKE_OSX_DEPLOYMENT_TARGET)
    message(FATAL_ERROR "Info.plist states LSMinimumSystemVersion '${CMAKE_MATCH_1}', the build targets "
                        "${CMAKE_OSX_DEPLOYMENT_TARGET}")
endif()
message(STATUS "deployment target and LSMinimumSystemVersion: ${CMAKE_OSX_DEPLOYMENT_TARGET}")
