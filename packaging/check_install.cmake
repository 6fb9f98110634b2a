# Installs the build into a scratch prefix and runs the installed game from there, then from a copy
# of the prefix moved elsewhere, with no --assets: it must find its data relative to itself.
# Inputs: BUILD_DIR, GAME (the build tree's program), VERSION, APP_ID, BINDIR and DATADIR (relative to
# the prefix), ASSETS_FROM_PROGRAM (the asset folder relative to the program's), INSTALLED_ASSETS (where
# this configuration installs the assets), SCRATCH.
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
file(REAL_PATH "${SCRATCH}" SCRATCH)
set(prefix "${SCRATCH}/prefix")

execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc})")
endif()

foreach(f
    ${BINDIR}/bastigo
    ${DATADIR}/bastigo/assets/scenes/manifest.json
    ${DATADIR}/bastigo/assets/sprites/index.json
    ${DATADIR}/bastigo/assets/settings.ini
    ${DATADIR}/bastigo/assets/sounds/sfx_jump.wav
    ${DATADIR}/applications/${APP_ID}.desktop
    ${DATADIR}/metainfo/${APP_ID}.metainfo.xml
    ${DATADIR}/icons/hicolor/64x64/apps/${APP_ID}.png
    ${DATADIR}/icons/hicolor/128x128/apps/${APP_ID}.png
    ${DATADIR}/icons/hicolor/256x256/apps/${APP_ID}.png)
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

file(STRINGS "${prefix}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml" release REGEX "<release version=\"${VERSION}\"")
if(NOT release)
  message(FATAL_ERROR "the metainfo has no release entry for ${VERSION}")
endif()

# Runs a program; sets <out>_rc and <out> (stdout and stderr together).
function(run out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE text)
  set(${out}_rc "${rc}" PARENT_SCOPE)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The state hash of the build tree's game, run on its own assets, is the one to match.
run(want "${GAME}" --headless --frames 30)
string(REGEX MATCH "state hash: [0-9a-f]+" want_hash "${want}")
if(NOT want_rc EQUAL 0 OR NOT want_hash)
  message(FATAL_ERROR "the build tree's game failed (${want_rc}):\n${want}")
endif()

function(expect_runs program where)
  run(got "${program}" --headless --frames 30)
  if(NOT got_rc EQUAL 0)
    message(FATAL_ERROR "${where}: exit ${got_rc}:\n${got}")
  endif()
  string(FIND "${got}" "${want_hash}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${where}: expected ${want_hash}, got:\n${got}")
  endif()
endfunction()

expect_runs("${prefix}/${BINDIR}/bastigo" "installed")

run(version "${prefix}/${BINDIR}/bastigo" --version)
if(NOT version_rc EQUAL 0 OR NOT version STREQUAL "bastigo ${VERSION}\n")
  message(FATAL_ERROR "--version: exit ${version_rc}, printed '${version}'")
endif()

# Moved: the original prefix is gone, so only the path relative to the program can lead to the data.
file(COPY "${prefix}/" DESTINATION "${SCRATCH}/moved/elsewhere")
file(REMOVE_RECURSE "${prefix}")
expect_runs("${SCRATCH}/moved/elsewhere/${BINDIR}/bastigo" "moved")

# The program alone, with no data near it: a clear message naming where it looked, exit code 2.
# Skipped when this configuration's own install location holds assets, since it would find those.
if(NOT IS_DIRECTORY "${INSTALLED_ASSETS}")
  file(COPY "${SCRATCH}/moved/elsewhere/${BINDIR}/bastigo" DESTINATION "${SCRATCH}/alone")
  run(lost "${SCRATCH}/alone/bastigo" --headless --frames 1)
  if(NOT lost_rc EQUAL 2)
    message(FATAL_ERROR "without assets: exit ${lost_rc}, expected 2:\n${lost}")
  endif()
  cmake_path(SET relative NORMALIZE "${SCRATCH}/alone/${ASSETS_FROM_PROGRAM}")
  foreach(tried "${SCRATCH}/alone/assets" "${relative}" "${INSTALLED_ASSETS}")
    string(FIND "${lost}" "${tried}" at)
    if(at LESS 0)
      message(FATAL_ERROR "without assets: the message does not name ${tried}:\n${lost}")
    endif()
  endforeach()
endif()

file(REMOVE_RECURSE "${SCRATCH}")
