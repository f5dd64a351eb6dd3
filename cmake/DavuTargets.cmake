# One static library per source folder. Sources are picked up from the folder
# (and its sub-folders) so adding a class needs no edit here.
set(DAVU_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers -Winvalid-pch)

# Globbed source lists change without any tracked file changing, and Qt's
# moc step only re-runs when a file it already knows changes, so a new
# Q_OBJECT header would go unmocked in an existing build tree. When a
# target's source list differs from the last configure, drop the moc step's
# stamp so it runs again.
function(davu_track_sources target)
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  string(JOIN "\n" content ${ARGN})
  set(previous "")
  if(EXISTS "${list_file}")
    file(READ "${list_file}" previous)
  endif()
  if(NOT previous STREQUAL content)
    file(WRITE "${list_file}" "${content}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
  endif()
endfunction()

# The system headers a precompiled-header file in cmake/ lists, following its
# own quoted includes. The compiler records the path of every header it
# reads into the precompiled header, and the compiler cache hashes that
# file: naming the system headers directly keeps our checkout's path out
# of it, so a checkout at another path gets the same file and cache hits.
function(davu_pch_items out header)
  set(items "")
  file(STRINGS "${header}" lines REGEX "^#include ")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#include <([^>]+)>")
      list(APPEND items "<${CMAKE_MATCH_1}>")
    elseif(line MATCHES "^#include \"([^\"]+)\"")
      get_filename_component(dir "${header}" DIRECTORY)
      davu_pch_items(nested "${dir}/${CMAKE_MATCH_1}")
      list(APPEND items ${nested})
    endif()
  endforeach()
  set(${out} ${items} PARENT_SCOPE)
endfunction()

# davu_precompile_headers(<target> <cmake/pch_*.h>)
function(davu_precompile_headers target header)
  davu_pch_items(items "${header}")
  target_precompile_headers(${target} PRIVATE ${items})
  # Edits to the list re-run the configure step that reads it.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${header}")
endfunction()

# davu_library(<name> DIR <folder> [WIDGETS] [DEPS <targets...>])
function(davu_library name)
  cmake_parse_arguments(ARG "WIDGETS;NO_PCH" "DIR" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
    "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h" "${ARG_DIR}/*.qrc")
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ex}")
  endforeach()
  # A folder with headers only still needs one translation unit for its PCH.
  set(cpps ${srcs})
  list(FILTER cpps INCLUDE REGEX "\\.cpp$")
  if(NOT cpps)
    list(APPEND srcs "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name} STATIC ${srcs})
  # Remembered for the header check below.
  set(hdrs ${srcs})
  list(FILTER hdrs INCLUDE REGEX "\\.h$")
  set_property(TARGET ${name} PROPERTY DAVU_HEADERS "${hdrs}")
  set_property(GLOBAL APPEND PROPERTY DAVU_HEADER_LIBS ${name})
  davu_track_sources(${name} ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_compile_options(${name} PRIVATE ${DAVU_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_WIDGETS)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
  endif()
  # Two precompiled headers for the whole tree (Qt Core/Gui, and Widgets),
  # built once each by the first library of each kind and reused after.
  if(NOT ARG_NO_PCH)
    if(ARG_WIDGETS)
      set(owner_var DAVU_PCH_WIDGETS_OWNER)
      set(header "${CMAKE_SOURCE_DIR}/cmake/pch_widgets.h")
    else()
      set(owner_var DAVU_PCH_CORE_OWNER)
      set(header "${CMAKE_SOURCE_DIR}/cmake/pch_core.h")
    endif()
    get_property(owner GLOBAL PROPERTY ${owner_var})
    if(owner)
      target_precompile_headers(${name} REUSE_FROM ${owner})
    else()
      davu_precompile_headers(${name} "${header}")
      set_property(GLOBAL PROPERTY ${owner_var} ${name})
    endif()
  endif()
endfunction()

# davu_tests(<area> DEPS <targets...>): one test executable per library,
# built from every .cpp under tests/<area>/.
function(davu_tests area)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/${area}/*.h")
  if(NOT srcs)
    return()
  endif()
  set(exe test_${area})
  add_executable(${exe} ${srcs})
  davu_track_sources(${exe} ${srcs})
  target_compile_options(${exe} PRIVATE ${DAVU_WARNINGS})
  target_link_libraries(${exe} PRIVATE davu_testsupport ${ARG_DEPS})
  target_precompile_headers(${exe} REUSE_FROM davu_testsupport)
  # Only the files that use it get the checkout's path: it would make every
  # file of the executable miss the compiler cache in another checkout.
  foreach(src IN LISTS srcs)
    file(STRINGS "${src}" uses REGEX "DAVU_SOURCE_DIR" LIMIT_COUNT 1)
    if(uses)
      set_property(SOURCE "${src}" APPEND PROPERTY COMPILE_DEFINITIONS DAVU_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    endif()
  endforeach()
  # TestMain selects the offscreen platform itself, so no environment is needed here.
  gtest_discover_tests(${exe} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${area})
endfunction()

# davu_header_check(): the opt-in target header_check compiles every header
# of every library alone (twice in one translation unit, so a missing include
# guard shows too), without the precompiled headers that would hide a missing
# include. `cmake --build build --target header_check`
function(davu_header_check)
  add_custom_target(header_check)
  get_property(libs GLOBAL PROPERTY DAVU_HEADER_LIBS)
  foreach(lib IN LISTS libs)
    get_property(hdrs TARGET ${lib} PROPERTY DAVU_HEADERS)
    set(tus "")
    foreach(h IN LISTS hdrs)
      file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/src" "${h}")
      string(MAKE_C_IDENTIFIER "${rel}" id)
      set(tu "${CMAKE_BINARY_DIR}/header_check/${lib}/${id}.cpp")
      file(CONFIGURE OUTPUT "${tu}" CONTENT "#include \"${rel}\"\n#include \"${rel}\"\n")
      list(APPEND tus "${tu}")
    endforeach()
    if(tus)
      add_library(${lib}_header_check OBJECT EXCLUDE_FROM_ALL ${tus})
      set_target_properties(${lib}_header_check PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
      target_link_libraries(${lib}_header_check PRIVATE ${lib})
      target_compile_options(${lib}_header_check PRIVATE ${DAVU_WARNINGS})
      add_dependencies(header_check ${lib}_header_check)
    endif()
  endforeach()
endfunction()
# Qt Test without the two definitions it adds to every user (the absolute
# source and build folders, for QFINDTESTDATA, which we do not use): they
# would give every test file a different compiler-cache key per checkout.
add_library(davu_qt_test INTERFACE)
target_link_libraries(davu_qt_test INTERFACE "$<LINK_ONLY:Qt6::Test>")
target_include_directories(davu_qt_test INTERFACE "$<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>")
target_compile_definitions(davu_qt_test INTERFACE QT_TESTLIB_LIB)
