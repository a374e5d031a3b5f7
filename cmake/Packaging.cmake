# The Debian package, made by CPack from the install rules (Install.cmake):
#   cmake --build build && (cd build && cpack -G DEB)   ->   build/corvane_<version>_amd64.deb
# The version is the project's. The shared libraries the package depends on are computed from the
# binaries by dpkg-shlibdeps; the QML modules the pages import are loaded at run time, where
# dpkg-shlibdeps cannot see them, so they are named here (the package test checks the list against
# the modules the program really loads).

if(APPLE OR NOT UNIX)
    return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR Quellbar)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Clipboard protection for sensitive data")
# Lines of at most 80 characters, as Debian asks of the extended description.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Corvane watches the clipboard's plain text from the system tray, scans each"
    "new text for secrets and personal data (API keys and tokens, private keys,"
    "passwords, e-mail addresses, phone numbers, card and account numbers and"
    "more) and offers a redacted copy when something is found. It never changes"
    "the clipboard on its own and never stores, logs or sends clipboard content."
    "corvane-scan runs the same engine on files from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CORVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${WEBSITE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtqml, qml6-module-qtqml-workerscript, qml6-module-qtquick, qml6-module-qtquick-layouts, qml6-module-qtquick-templates, qml6-module-qtquick-controls")
# Debian's modes whatever the umask of the machine that builds the package.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(CPack)
