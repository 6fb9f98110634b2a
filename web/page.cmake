# The game as a web page: WEB_SITE_DIR receives index.html, index.js, index.wasm and index.data
# (the asset folder WEB_ASSET_DIR, packed to be served beside them).
set(WEB_ASSET_DIR "" CACHE PATH "The gathered asset folder of a native build, sounds rendered")
set(WEB_SITE_DIR "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the page is written")
if(NOT EXISTS "${WEB_ASSET_DIR}/scenes/manifest.json")
  message(FATAL_ERROR "WEB_ASSET_DIR does not hold the game's assets; build with tools/web-build")
endif()

target_sources(runtime_sdl PRIVATE ${CMAKE_SOURCE_DIR}/runtime/sdl/web.cpp)

set(WEB_SHELL ${CMAKE_SOURCE_DIR}/web/shell.html)
set(WEB_PRE_JS ${CMAKE_SOURCE_DIR}/web/pre.js)
# tools/web-build rewrites this file whenever an asset changes, so the pack follows the assets.
set(WEB_ASSET_STAMP "${WEB_ASSET_DIR}.stamp")
# SDL's audio calls two functions of Emscripten's library that are left out unless asked for:
# without them opening the sound device throws and the frame loop never starts. Their names begin
# with $, which CMake's link script does not pass on, so they go through a response file.
set(WEB_LINK_RSP "${CMAKE_BINARY_DIR}/web-link.rsp")
file(CONFIGURE OUTPUT "${WEB_LINK_RSP}" CONTENT "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall\n" @ONLY)
set_target_properties(game PROPERTIES
  OUTPUT_NAME index
  SUFFIX .html
  RUNTIME_OUTPUT_DIRECTORY "${WEB_SITE_DIR}"
  LINK_DEPENDS "${WEB_SHELL};${WEB_PRE_JS};${WEB_ASSET_STAMP};${WEB_LINK_RSP}")
target_link_options(game PRIVATE
  --shell-file ${WEB_SHELL}
  --pre-js ${WEB_PRE_JS}
  "SHELL:--preload-file ${WEB_ASSET_DIR}@/assets"
  -lidbfs.js
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  # This emcc's HTML minifier fails on the shell.
  -sMINIFY_HTML=0
  # The browser test reads the game's trace from the file system.
  -sEXPORTED_RUNTIME_METHODS=FS
  "@${WEB_LINK_RSP}")
