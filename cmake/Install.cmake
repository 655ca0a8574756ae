# Install rules and the Debian package.
#   cmake --install build             the program, and on Linux its launcher, icons, metainfo and manual
#   make package                      the Debian package, built by scripts/build-deb.sh (Linux)
include(GNUInstallDirs)

set(ZELMO_APP_ID org.example.Zelmo)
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

# On Linux `make package` builds the Debian package (scripts/build-deb.sh); on Windows CPack
# packs the installed program into a ZIP file.
if(NOT (UNIX AND NOT APPLE))
    set(CPACK_PACKAGE_NAME zelmo)
    set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
    set(CPACK_PACKAGE_VENDOR "The Zelmo developers")
    set(CPACK_PACKAGE_CONTACT "The Zelmo developers <zelmo@example.org>")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
    set(CPACK_PACKAGE_INSTALL_DIRECTORY Zelmo)
    set(CPACK_STRIP_FILES ON)
    set(CPACK_GENERATOR ZIP)
    include(CPack)
endif()
