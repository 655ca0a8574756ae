# The Windows executable's icon and version information, and the files the Windows packages take
# from the build (scripts/windows/package.sh packs them).

# One .ico holds every size of dist/icons; the largest stays PNG-compressed, as Windows expects.
find_program(ZELMO_ICOTOOL icotool REQUIRED)
set(ZELMO_WINDOWS_ICON ${PROJECT_BINARY_DIR}/zelmo.ico)
set(zelmo_small_icons ${ZELMO_ICON_SIZES})
list(REMOVE_ITEM zelmo_small_icons 256)
list(TRANSFORM zelmo_small_icons REPLACE "(.+)" "${ZELMO_DIST_DIR}/icons/zelmo-\\1.png")
add_custom_command(
    OUTPUT ${ZELMO_WINDOWS_ICON}
    COMMAND ${ZELMO_ICOTOOL} --create --output=${ZELMO_WINDOWS_ICON}
            ${zelmo_small_icons} --raw=${ZELMO_DIST_DIR}/icons/zelmo-256.png
    DEPENDS ${zelmo_small_icons} ${ZELMO_DIST_DIR}/icons/zelmo-256.png
    COMMENT "Making the Windows icon"
    VERBATIM)

# The executable is defined in another folder, which does not see this folder's commands: a
# target of its own makes the icon before the resources are compiled.
add_custom_target(zelmo_windows_icon DEPENDS ${ZELMO_WINDOWS_ICON})
add_dependencies(zelmo zelmo_windows_icon)

set(ZELMO_WINDOWS_MANIFEST ${PROJECT_BINARY_DIR}/zelmo.manifest)
configure_file(${ZELMO_DIST_DIR}/windows/zelmo.manifest.in ${ZELMO_WINDOWS_MANIFEST} @ONLY)
configure_file(${ZELMO_DIST_DIR}/windows/zelmo.rc.in ${PROJECT_BINARY_DIR}/zelmo.rc @ONLY)
set_source_files_properties(${PROJECT_BINARY_DIR}/zelmo.rc PROPERTIES
    OBJECT_DEPENDS "${ZELMO_WINDOWS_ICON};${ZELMO_WINDOWS_MANIFEST}")
target_sources(zelmo PRIVATE ${PROJECT_BINARY_DIR}/zelmo.rc)
