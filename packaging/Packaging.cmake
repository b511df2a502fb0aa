# Installation and the Debian package: the two programs, the desktop entry,
# the theme icons, the AppStream metainfo, the manual pages and the package
# documents. `cmake --install` installs them; `cpack` (tools/package.sh)
# makes vxb2710_<version>_<arch>.deb.
# Sanitizer builds are for tests only; their build tools (the icon renderer)
# would run under the sanitizer too.
if(NOT VXB_GUI OR NOT VXB_SANITIZE STREQUAL "")
    return()
endif()

include(GNUInstallDirs)

set(VXB_MAINTAINER "VXB2710 control program team <vxb2710@example.com>" CACHE STRING
    "Maintainer field of the Debian package and the package changelog")
set(VXB_HOMEPAGE_URL "https://vxb2710.example.com" CACHE STRING
    "Where the project is published: the package's and the metainfo's home page")
set(VXB_SCREENSHOT_URL "${VXB_HOMEPAGE_URL}/docs/images/panel.png" CACHE STRING
    "The README's panel picture as published, for the metainfo")
# The day this version was released; bump it with the project version.
set(VXB_RELEASE_DATE 2026-12-23)
set(CMAKE_PROJECT_HOMEPAGE_URL ${VXB_HOMEPAGE_URL})

set(_pkg ${CMAKE_CURRENT_LIST_DIR})
set(_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_out})

install(TARGETS vxb2710 vxb2710-board RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_pkg}/vxb2710.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# AppStream wants a reverse-DNS id: the home page's host, reversed.
string(REGEX REPLACE "^[a-z]+://([^/:]+).*$" "\\1" _host ${VXB_HOMEPAGE_URL})
string(REPLACE "." ";" _parts ${_host})
list(REVERSE _parts)
list(JOIN _parts "." VXB_APPSTREAM_ID)
configure_file(${_pkg}/vxb2710.metainfo.xml.in ${_out}/${VXB_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${_out}/${VXB_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Theme icons: the SVG the window icon is drawn from, and PNGs rendered from
# it here in the build tree.
set(_svg ${CMAKE_SOURCE_DIR}/app/vxb2710.svg)
add_executable(RenderIcon ${_pkg}/RenderIcon.cpp)
target_link_libraries(RenderIcon PRIVATE Qt6::Svg Qt6::Gui)
set(_icons)
foreach(_size 16 22 24 32 48 64 128 256)
    set(_png ${_out}/icons/${_size}x${_size}/vxb2710.png)
    add_custom_command(OUTPUT ${_png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_out}/icons/${_size}x${_size}
        COMMAND RenderIcon ${_svg} ${_size} ${_png}
        DEPENDS RenderIcon ${_svg}
        VERBATIM)
    list(APPEND _icons ${_png})
    install(FILES ${_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
endforeach()
install(FILES ${_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Manual pages and the changelog go compressed, as Debian wants them.
execute_process(COMMAND date -u -R -d "${VXB_RELEASE_DATE} 12:00"
    OUTPUT_VARIABLE VXB_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${_pkg}/changelog.in ${_out}/changelog @ONLY)
set(_gzipped)
foreach(_file ${CMAKE_SOURCE_DIR}/docs/man/vxb2710.1 ${CMAKE_SOURCE_DIR}/docs/man/vxb2710-board.1 ${_out}/changelog)
    get_filename_component(_name ${_file} NAME)
    add_custom_command(OUTPUT ${_out}/gz/${_name}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${_file} ${_out}/gz/${_name}
        COMMAND gzip -9 -n -f ${_out}/gz/${_name}
        DEPENDS ${_file}
        VERBATIM)
    list(APPEND _gzipped ${_out}/gz/${_name}.gz)
endforeach()
install(FILES ${_out}/gz/vxb2710.1.gz ${_out}/gz/vxb2710-board.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_out}/gz/changelog.gz ${_pkg}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

add_custom_target(vxb2710-install-data ALL DEPENDS ${_icons} ${_gzipped})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vxb2710)
set(CPACK_PACKAGE_VENDOR "VXB2710 control program team")
set(CPACK_PACKAGE_CONTACT ${VXB_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "control program of the VXB2710 speakerphone evaluation board")
set(CPACK_PACKAGE_DESCRIPTION
"The desktop control program for the VXB2710 evaluation board of the VX2710
full-duplex speakerphone chip. It talks to the board's microcontroller over
an RS-232 port and shows the chip's signal flow as a block diagram with a
control for every bitfield of the six registers: echo cancellers,
suppressors, half-duplex fallback, sidetone, gains and volumes.

A console takes board commands with history and runs logged script files;
setups of the six register words can be saved and loaded; a window shows
and toggles every register bit. The package also holds vxb2710-board, a
virtual board on a pseudo-terminal for work without the hardware.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VXB_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
