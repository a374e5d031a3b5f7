# Install rules. Included from the top-level CMakeLists.txt after the targets are defined.
#   Linux: bin/corvane and bin/corvane-scan, the desktop entry, the icon in the hicolor theme at
#          every rendered size plus the scalable SVG, all under the name "corvane" the desktop
#          entry's Icon= refers to, the manual pages, and the copyright notice and changelog in
#          share/doc/corvane (the Debian package's layout, see Packaging.cmake).
#   macOS: the application bundle, which carries its own icon file.

include(GNUInstallDirs)

if(APPLE)
    install(TARGETS corvane BUNDLE DESTINATION .)
else()
    install(TARGETS corvane corvane-scan RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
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

    # The documentation files, compressed as Debian wants them: gzip -9 without a name or time stamp.
    set(corvane_doc_build ${PROJECT_BINARY_DIR}/packaging)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/changelog.in ${corvane_doc_build}/changelog @ONLY)
    set(corvane_gzipped ${corvane_doc_build}/changelog)
    foreach(page corvane.1 corvane-scan.1)
        configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/${page} ${corvane_doc_build}/${page} COPYONLY)
        list(APPEND corvane_gzipped ${corvane_doc_build}/${page})
    endforeach()
    execute_process(COMMAND gzip -9nf ${corvane_gzipped} RESULT_VARIABLE gzip_status)
    if(NOT gzip_status EQUAL 0)
        message(FATAL_ERROR "gzip could not compress the documentation files")
    endif()
    install(FILES ${corvane_doc_build}/corvane.1.gz ${corvane_doc_build}/corvane-scan.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

    # The copyright file in the machine-readable format: the program's notice and the licences of
    # the font and icons compiled into it, their texts indented one space with " ." for a blank line.
    function(corvane_licence_text out file)
        file(READ ${file} text)
        string(STRIP "${text}" text)
        string(REGEX REPLACE "[ \t]+\n" "\n" text "${text}")
        string(REPLACE "\n" "\n " text " ${text}")
        string(REPLACE "\n \n" "\n .\n" text "${text}")
        string(REPLACE "\n \n" "\n .\n" text "${text}")
        set(${out} "${text}" PARENT_SCOPE)
    endfunction()
    corvane_licence_text(CORVANE_OUTFIT_LICENSE ${PROJECT_SOURCE_DIR}/node_modules/@fontsource/outfit/LICENSE)
    corvane_licence_text(CORVANE_LUCIDE_LICENSE ${PROJECT_SOURCE_DIR}/node_modules/lucide-static/LICENSE)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/copyright.in ${corvane_doc_build}/copyright @ONLY)
    install(FILES ${corvane_doc_build}/copyright ${corvane_doc_build}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvane)
endif()
