# The browser build (Emscripten): the core and the browser's platform layer
# as a WebAssembly module, and the static page around it, together in
# site/ of the build tree. The site needs no server: the module is embedded
# in its script, and the page starts its worker from a script it already
# has, so it opens from a folder (file://) as well as from any static server.

# The core reports failures by throwing, and Emscripten leaves exceptions
# uncatchable unless asked.
target_compile_options(tiletune_core PUBLIC -fexceptions)
target_link_options(tiletune_core PUBLIC -fexceptions)

set(TILETUNE_SITE_DIR ${CMAKE_BINARY_DIR}/site)

# tiletune.js defines one function, tiletuneCore(), that returns the module
# factory: the page calls it for its answer checks, and hands its source
# text to the worker, which calls it there.
add_executable(tiletune_web web/tiletune_web.cpp)
target_link_libraries(tiletune_web PRIVATE tiletune_memory_platform)
target_link_options(tiletune_web PRIVATE
  -lembind
  -sMODULARIZE=1
  -sEXPORT_NAME=createTiletune
  -sENVIRONMENT=web,worker
  -sSINGLE_FILE=1
  -sALLOW_MEMORY_GROWTH=1
  -sMAXIMUM_MEMORY=4GB
  -sFILESYSTEM=0
  --extern-pre-js ${PROJECT_SOURCE_DIR}/web/core_begin.js
  --extern-post-js ${PROJECT_SOURCE_DIR}/web/core_end.js)
set_property(TARGET tiletune_web APPEND PROPERTY LINK_DEPENDS
  ${PROJECT_SOURCE_DIR}/web/core_begin.js ${PROJECT_SOURCE_DIR}/web/core_end.js)
set_target_properties(tiletune_web PROPERTIES
  OUTPUT_NAME tiletune
  SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${TILETUNE_SITE_DIR})
# Emscripten's optimizer loads Debian's acorn from the system's Node path.
if(EXISTS /usr/share/nodejs)
  set_property(TARGET tiletune_web PROPERTY RULE_LAUNCH_LINK
    "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
endif()

# The page itself is copied as it is; a change to it re-runs this step.
foreach(page_file index.html page.css strings.js worker.js gestures.js path_view.js chart.js tile_times.js player.js
                  change_table.js page.js)
  configure_file(web/${page_file} ${TILETUNE_SITE_DIR}/${page_file} COPYONLY)
endforeach()

# The page on its own, for any system: `cpack` in this tree makes
# tiletune-VERSION-page.zip, holding the folder page/ as the Windows zip
# holds it, so "open page/index.html" is true of both, and beside it a
# short guide in English and Korean and the example level to try it on.
install(DIRECTORY ${TILETUNE_SITE_DIR}/ DESTINATION page
        FILES_MATCHING PATTERN "*.html" PATTERN "*.js" PATTERN "*.css")
include(${PROJECT_SOURCE_DIR}/cmake/plain_text_guide.cmake)
tiletune_plain_text_guide(${PROJECT_SOURCE_DIR}/packaging/page/README.txt ${CMAKE_CURRENT_BINARY_DIR}/package/README.txt
                          TRUE)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/package/README.txt ${PROJECT_SOURCE_DIR}/examples/example.adofai
        DESTINATION .)
set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME tiletune)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_FILE_NAME tiletune-${PROJECT_VERSION}-page)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
