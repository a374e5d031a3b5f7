# Install rules. Included from the top-level CMakeLists.txt after the targets are defined.
#   Linux: bin/corvane, the desktop entry, and the icon in the hicolor theme at every rendered size
#          plus the scalable SVG, all under the name "corvane" the desktop entry's Icon= refers to.
#   macOS: the application bundle, which carries its own icon file.

include(GNUInstallDirs)

if(APPLE)
    install(TARGETS corvane BUNDLE DESTINATION .)
else()
    install(TARGETS corvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

if(UNIX AND NOT APPLE)
    get_target_property(corvane_icon_dir corvane_icons CORVANE_ICON_DIR)
    get_target_property(corvane_icon_source corvane_icons CORVANE_ICON_SOURCE)
    get_target_property(corvane_hicolor_sizes corvane_icons CORVANE_HICOLOR_SIZES)
    set(corvane_hicolor_root ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

    install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/corvane.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(n IN LISTS corvane_hicolor_sizes)
        install(FILES ${corvane_icon_dir}/hicolor/${n}x${n}/apps/corvane.png
            DESTINATION ${corvane_hicolor_root}/${n}x${n}/apps)
    endforeach()
    install(FILES ${corvane_icon_source} DESTINATION ${corvane_hicolor_root}/scalable/apps RENAME corvane.svg)
endif()
