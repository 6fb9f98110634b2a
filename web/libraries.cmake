# The browser build's libraries, under the names the desktop build finds them by, so that the
# targets of the top-level file stay one list. tools/web-build builds SDL2, SDL2_mixer and
# SDL2_image with Emscripten into WEB_DEPS and copies Debian's header-only libraries there.
set(WEB_DEPS "" CACHE PATH "Where tools/web-build installed the browser build's libraries")
if(NOT EXISTS "${WEB_DEPS}/lib/cmake/SDL2/SDL2Config.cmake")
  message(FATAL_ERROR "WEB_DEPS does not hold the browser's SDL2; build with tools/web-build")
endif()

# Emscripten's sysroot has an SDL2 package of its own that switches on a downloading port: name
# ours explicitly.
set(SDL2_DIR "${WEB_DEPS}/lib/cmake/SDL2" CACHE PATH "" FORCE)
find_package(SDL2 REQUIRED CONFIG)
# SDL2_image's package asks for libpng even when its own PNG reader is built in, so both libraries
# are taken from their exported targets alone.
include("${WEB_DEPS}/lib/cmake/SDL2_image/SDL2_image-static-targets.cmake")
include("${WEB_DEPS}/lib/cmake/SDL2_mixer/SDL2_mixer-static-targets.cmake")

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2-static)
add_library(PkgConfig::SDL2_IMAGE INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_IMAGE INTERFACE SDL2_image::SDL2_image-static)
add_library(PkgConfig::SDL2_MIXER INTERFACE IMPORTED)
target_link_libraries(PkgConfig::SDL2_MIXER INTERFACE SDL2_mixer::SDL2_mixer-static)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${WEB_DEPS}/include")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
target_include_directories(CLI11::CLI11 SYSTEM INTERFACE "${WEB_DEPS}/include")
# Debian's SimpleIni.h keeps its implementation behind SI_IMPLEMENTATION for its own library;
# here every source that reads INI compiles the templates it uses in.
set(SIMPLEINI_INCLUDE_DIR "${WEB_DEPS}/include")
set(SIMPLEINI_LIBRARY "")
set_property(SOURCE ${CMAKE_SOURCE_DIR}/runtime/services.cpp ${CMAKE_SOURCE_DIR}/frontend/settings.cpp
             APPEND PROPERTY COMPILE_DEFINITIONS SI_IMPLEMENTATION)

# No tests or benchmarks in the browser; the desktop build runs them.
set(BUILD_TESTING OFF)
# The game reports what it cannot use by exceptions (a wrong command line, a scene that cannot be
# read), which Emscripten catches only when asked to.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
