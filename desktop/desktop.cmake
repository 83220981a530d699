# The installed desktop program: the command line, the desktop entry, the document type,
# the icons, the AppStream metainfo, the manual page and the Debian package.

# One application id names the desktop entry, the icon, the metainfo and the main window.
set(PM_APPLICATION_ID org.pmtessary.PMTessary)
set(PM_DOCUMENT_MIME_TYPE application/x-pmtessary)
# The theme icon of a MIME type is the type's name with '/' turned into '-'.
string(REPLACE "/" "-" PM_DOCUMENT_ICON ${PM_DOCUMENT_MIME_TYPE})

# The command line: a subsystem of its own in the program's library.
file(GLOB PM_CLI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cli/*.cpp ${CMAKE_SOURCE_DIR}/cli/*.h)
target_sources(pmcore PRIVATE ${PM_CLI_SOURCES})
set_property(SOURCE ${CMAKE_SOURCE_DIR}/cli/command_line.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             PM_VERSION="${PROJECT_VERSION}")
target_compile_definitions(pmtessary PRIVATE PM_APPLICATION_ID="${PM_APPLICATION_ID}")

set(PM_HOMEPAGE https://pmtessary.org/)

# The release history is the Debian changelog (desktop/changelog): the metainfo lists each of
# its versions with its date, the package's maintainer and the manual page's date are those of
# the newest, and that one must be the version built.
file(STRINGS ${CMAKE_SOURCE_DIR}/desktop/changelog PM_CHANGELOG REGEX "^pmtessary \\(|^ -- ")
set(PM_METAINFO_RELEASES "")
set(PM_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
foreach(line IN LISTS PM_CHANGELOG)
  if(line MATCHES "^pmtessary \\(([^)]+)\\)")
    set(version ${CMAKE_MATCH_1})
    if(NOT PM_RELEASE_VERSION)
      set(PM_RELEASE_VERSION ${version})
    endif()
  elseif(line MATCHES "^ -- (.+ <[^>]+>)  [A-Z][a-z][a-z], ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(signer ${CMAKE_MATCH_1})
    set(day ${CMAKE_MATCH_2})
    set(year ${CMAKE_MATCH_4})
    list(FIND PM_MONTHS ${CMAKE_MATCH_3} month)
    math(EXPR month "${month} + 1")
    string(REGEX REPLACE "^([0-9])$" "0\\1" month ${month})
    string(REGEX REPLACE "^([0-9])$" "0\\1" day ${day})
    set(date ${year}-${month}-${day})
    if(NOT PM_RELEASE_DATE)
      set(PM_RELEASE_DATE ${date})
      set(PM_MAINTAINER ${signer})
    endif()
    string(APPEND PM_METAINFO_RELEASES "    <release version=\"${version}\" date=\"${date}\"/>\n")
  endif()
endforeach()
if(NOT PM_RELEASE_VERSION STREQUAL PROJECT_VERSION OR NOT PM_RELEASE_DATE)
  message(FATAL_ERROR "desktop/changelog must begin with an entry for version ${PROJECT_VERSION}, "
                      "signed with a name, an address and a date")
endif()
string(STRIP "${PM_METAINFO_RELEASES}" PM_METAINFO_RELEASES)

# The text files, with the id and the version filled in.
set(PM_DESKTOP_OUT ${CMAKE_BINARY_DIR}/desktop)
configure_file(${CMAKE_SOURCE_DIR}/desktop/app.desktop.in ${PM_DESKTOP_OUT}/${PM_APPLICATION_ID}.desktop @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/desktop/mime.xml.in ${PM_DESKTOP_OUT}/${PM_APPLICATION_ID}.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/desktop/metainfo.xml.in ${PM_DESKTOP_OUT}/${PM_APPLICATION_ID}.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/desktop/pmtessary.1.in ${PM_DESKTOP_OUT}/pmtessary.1 @ONLY)
add_custom_command(OUTPUT ${PM_DESKTOP_OUT}/pmtessary.1.gz
  COMMAND gzip -9 -n -k -f ${PM_DESKTOP_OUT}/pmtessary.1
  DEPENDS ${PM_DESKTOP_OUT}/pmtessary.1 VERBATIM)
# A package whose version has no Debian revision keeps its changelog as changelog.gz.
add_custom_command(OUTPUT ${PM_DESKTOP_OUT}/changelog.gz
  COMMAND gzip -9 -n -c ${CMAKE_SOURCE_DIR}/desktop/changelog > ${PM_DESKTOP_OUT}/changelog.gz
  DEPENDS ${CMAKE_SOURCE_DIR}/desktop/changelog VERBATIM)

# The icons: drawn as SVG for each size by icon_art, rendered by rsvg-convert into a hicolor
# tree in the build folder, where the program running from the build finds them too.
find_program(PM_RSVG_CONVERT rsvg-convert)
if(NOT PM_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert (Debian package librsvg2-bin) renders the icons; scripts/deps.sh installs it")
endif()
add_executable(icon_art ${CMAKE_SOURCE_DIR}/desktop/icon_art.cpp)
set(PM_ICON_TREE ${CMAKE_BINARY_DIR}/icons/hicolor)
set(PM_ICON_FILES)
foreach(kind IN ITEMS app document)
  if(kind STREQUAL "app")
    set(context apps)
    set(icon ${PM_APPLICATION_ID})
  else()
    set(context mimetypes)
    set(icon ${PM_DOCUMENT_ICON})
  endif()
  foreach(size IN ITEMS 16 22 32 48 64 128 256)
    set(svg ${PM_DESKTOP_OUT}/art/${kind}-${size}.svg)
    set(png ${PM_ICON_TREE}/${size}x${size}/${context}/${icon}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PM_DESKTOP_OUT}/art ${PM_ICON_TREE}/${size}x${size}/${context}
      COMMAND icon_art ${kind} ${size} ${svg}
      COMMAND ${PM_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${svg}
      DEPENDS icon_art VERBATIM)
    list(APPEND PM_ICON_FILES ${png})
  endforeach()
  set(svg ${PM_ICON_TREE}/scalable/${context}/${icon}.svg)
  add_custom_command(OUTPUT ${svg}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PM_ICON_TREE}/scalable/${context}
    COMMAND icon_art ${kind} scalable ${svg}
    DEPENDS icon_art VERBATIM)
  list(APPEND PM_ICON_FILES ${svg})
endforeach()
add_custom_target(desktop_files ALL DEPENDS ${PM_ICON_FILES} ${PM_DESKTOP_OUT}/pmtessary.1.gz ${PM_DESKTOP_OUT}/changelog.gz)

install(FILES ${PM_DESKTOP_OUT}/${PM_APPLICATION_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PM_DESKTOP_OUT}/${PM_APPLICATION_ID}.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${PM_DESKTOP_OUT}/${PM_APPLICATION_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PM_DESKTOP_OUT}/pmtessary.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_SOURCE_DIR}/desktop/copyright ${PM_DESKTOP_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pmtessary)

# The tests need the names chosen here.
if(TARGET test_cli)
  target_compile_definitions(test_cli PRIVATE PM_VERSION="${PROJECT_VERSION}")
endif()
if(TARGET test_desktop)
  add_dependencies(test_desktop desktop_files)
  target_compile_definitions(test_desktop PRIVATE PM_BUILD_DIR="${CMAKE_BINARY_DIR}"
    PM_CMAKE="${CMAKE_COMMAND}" PM_CPACK="${CMAKE_CPACK_COMMAND}"
    PM_APPLICATION_ID="${PM_APPLICATION_ID}" PM_DOCUMENT_MIME_TYPE="${PM_DOCUMENT_MIME_TYPE}"
    PM_DOCUMENT_ICON="${PM_DOCUMENT_ICON}")
endif()

# The Debian package: `cpack -G DEB` in the build folder. Its dependencies come from the
# shared libraries the program links (dpkg-shlibdeps).
set(CPACK_PACKAGE_NAME pmtessary)
set(CPACK_PACKAGE_VENDOR "The PM Tessary developers")
set(CPACK_PACKAGE_CONTACT "${PM_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PM_HOMEPAGE})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "personal organiser that keeps notes, addresses and to-do lists in one outline")
set(CPACK_PACKAGE_DESCRIPTION "PM Tessary keeps everything in one document that holds an outline of books,
chapters, sections and pages with free text, and address books, to-do lists and
two-column lists with tables.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
