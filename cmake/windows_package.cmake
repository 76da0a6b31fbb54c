# The Windows download: `cpack` in the Windows build tree makes
# tiletune-VERSION-win64.zip, a folder of that name holding tiletune.exe, a
# plain-text guide in English and Korean, the example level to try it on,
# and the page in page/. The program and its guide lie at the top of the
# folder, because a person unpacks it and drags a level onto the .exe beside
# the guide. packaging/make-downloads.sh builds the page and this tree in
# turn and makes both downloads.
install(TARGETS tiletune RUNTIME DESTINATION .)

# The page is built by Emscripten in a tree of its own (build-web); this
# tree only packs it. A zip without it would be a download that lacks half
# of what the guide offers, so packing fails when it is missing, unless the
# packager asks for a zip without it, whose guide then does not offer it.
set(TILETUNE_PAGE_DIR "" CACHE PATH "The built page (site/ of the Emscripten build tree), packed into page/")
option(TILETUNE_ZIP_WITHOUT_PAGE "Pack the Windows zip without the page, its guide not mentioning it" OFF)

include(${PROJECT_SOURCE_DIR}/cmake/plain_text_guide.cmake)
set(TILETUNE_GUIDE ${CMAKE_CURRENT_BINARY_DIR}/package/README.txt)
if(TILETUNE_ZIP_WITHOUT_PAGE)
  tiletune_plain_text_guide(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${TILETUNE_GUIDE} FALSE)
else()
  tiletune_plain_text_guide(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${TILETUNE_GUIDE} TRUE)
endif()
install(FILES ${TILETUNE_GUIDE} DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/examples/example.adofai DESTINATION .)

set(TILETUNE_PAGE_HOW "packaging/make-downloads.sh OUTDIR makes both downloads; to pack this tree alone, build \
the page first (emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release && cmake --build build-web) and \
configure this tree with -DTILETUNE_PAGE_DIR=${PROJECT_SOURCE_DIR}/build-web/site, or with -DTILETUNE_ZIP_WITHOUT_PAGE=ON \
for a zip without the page")
if(TILETUNE_ZIP_WITHOUT_PAGE)
  message(STATUS "TILETUNE_ZIP_WITHOUT_PAGE: the zip will hold no page, and its guide will not mention one")
elseif(TILETUNE_PAGE_DIR)
  install(CODE "
    if(NOT EXISTS \"${TILETUNE_PAGE_DIR}/index.html\" OR NOT EXISTS \"${TILETUNE_PAGE_DIR}/tiletune.js\")
      message(FATAL_ERROR \"no built page in ${TILETUNE_PAGE_DIR}. ${TILETUNE_PAGE_HOW}.\")
    endif()")
  install(DIRECTORY ${TILETUNE_PAGE_DIR}/ DESTINATION page
          FILES_MATCHING PATTERN "*.html" PATTERN "*.js" PATTERN "*.css")
else()
  install(CODE "message(FATAL_ERROR \"the Windows zip needs the page, and TILETUNE_PAGE_DIR is not set. ${TILETUNE_PAGE_HOW}.\")")
  message(STATUS "TILETUNE_PAGE_DIR not set: packing the zip will fail (${TILETUNE_PAGE_HOW})")
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tiletune)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME tiletune-${PROJECT_VERSION}-win64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
include(CPack)
