# Install rules and the Debian package.
#   cmake --install build             the program, and on Linux its launcher, icons, metainfo and manual
#   cmake --build build -t package    zelmo_<version>_<arch>.deb in the build folder (Linux)
include(GNUInstallDirs)

set(ZELMO_APP_ID example.zelmo.Zelmo)
set(ZELMO_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)

install(TARGETS zelmo
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    BUNDLE DESTINATION .)

if(UNIX AND NOT APPLE)
    install(FILES ${ZELMO_DIST_DIR}/linux/${ZELMO_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${ZELMO_DIST_DIR}/linux/${ZELMO_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    # The theme looks icons up by the application id, not by the file names in dist/.
    foreach(size IN LISTS ZELMO_ICON_SIZES)
        install(FILES ${ZELMO_DIST_DIR}/icons/zelmo-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
                RENAME ${ZELMO_APP_ID}.png)
    endforeach()
    install(FILES ${ZELMO_DIST_DIR}/icons/zelmo.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
            RENAME ${ZELMO_APP_ID}.svg)

    # Debian wants manual pages compressed; -n keeps the name and time out of the header so
    # the package is the same from one build to the next.
    set(ZELMO_MAN_PAGE ${ZELMO_DIST_DIR}/linux/zelmo.1)
    find_program(ZELMO_GZIP gzip)
    if(ZELMO_GZIP)
        set(ZELMO_MAN_PAGE_GZ ${PROJECT_BINARY_DIR}/man/zelmo.1.gz)
        add_custom_command(
            OUTPUT ${ZELMO_MAN_PAGE_GZ}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
            COMMAND ${ZELMO_GZIP} -9 -n -c ${ZELMO_MAN_PAGE} > ${ZELMO_MAN_PAGE_GZ}
            DEPENDS ${ZELMO_MAN_PAGE}
            COMMENT "Compressing the manual page"
            VERBATIM)
        add_custom_target(zelmo_man_page ALL DEPENDS ${ZELMO_MAN_PAGE_GZ})
        set(ZELMO_MAN_PAGE ${ZELMO_MAN_PAGE_GZ})
    endif()
    install(FILES ${ZELMO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME zelmo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Zelmo developers")
set(CPACK_PACKAGE_CONTACT "The Zelmo developers <zelmo@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Zelmo)
# The build type keeps debug information; the package does not need it.
set(CPACK_STRIP_FILES ON)

if(UNIX AND NOT APPLE)
    set(CPACK_GENERATOR DEB)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
    set(CPACK_DEBIAN_PACKAGE_SECTION misc)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    # CPack puts the summary above this and indents it, the empty line becoming " .".
    set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zelmo keys in a performance history: short coded records made of four
code parts, a three-digit sequence number and a grade from a to e. Each
grade key appends one record to the history and advances the sequence
number.

The history is saved as a plain text file, one record per line, with
CR LF line ends in the Windows-1252 character set.")
    # dpkg-shlibdeps reads the libraries the program links (Qt 6, the C++ runtime) and writes
    # the Depends line from the packages that hold them.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Native Wayland windows; without it a Wayland session runs the program through XWayland,
    # which spares a fresh machine Qt Quick and QML that the plugin pulls in.
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS qt6-wayland)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
elseif(APPLE)
    set(CPACK_GENERATOR DragNDrop)
else()
    set(CPACK_GENERATOR ZIP)
endif()

include(CPack)
