# The desktop program: the command line and the application id.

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

if(TARGET test_cli)
  target_compile_definitions(test_cli PRIVATE PM_VERSION="${PROJECT_VERSION}")
endif()
