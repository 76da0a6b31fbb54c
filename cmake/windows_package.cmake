# The Windows download: `cpack` in the Windows build tree makes
# tiletune-VERSION-win64.zip, a folder of that name holding tiletune.exe, a
# plain-text guide in English and Korean, and the example level to try it
# on. Everything lies at the top of the folder, because a person unpacks it
# and drags a level onto the .exe beside the guide.
install(TARGETS tiletune RUNTIME DESTINATION .)

# Notepad before Windows 10 reads a text file as UTF-8 only with a
# byte-order mark, and shows a text without CR LF as one long line.
set(TILETUNE_GUIDE ${CMAKE_CURRENT_BINARY_DIR}/package/README.txt)
string(ASCII 239 187 191 TILETUNE_BOM)
file(READ ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt TILETUNE_GUIDE_TEXT)
string(REPLACE "@PROJECT_VERSION@" "${PROJECT_VERSION}" TILETUNE_GUIDE_TEXT "${TILETUNE_GUIDE_TEXT}")
string(REPLACE "\n" "\r\n" TILETUNE_GUIDE_TEXT "${TILETUNE_GUIDE_TEXT}")
file(WRITE ${TILETUNE_GUIDE} "${TILETUNE_BOM}${TILETUNE_GUIDE_TEXT}")
# Reconfigure when the guide changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt)
install(FILES ${TILETUNE_GUIDE} DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/examples/example.adofai DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tiletune)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME tiletune-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
