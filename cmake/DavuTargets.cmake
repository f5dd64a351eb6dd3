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

# Library sources are compiled a few to a translation unit, as the tests
# are: most of a cold build is parsing the same Qt and project headers again
# for every small file. Files are put together only where they define no
# file-local name in common (helpers, types, constants), so batching never
# changes which helper a call binds to; a file with settings or macros of its
# own is compiled alone.
option(DAVU_UNITY_SOURCES "Compile library sources in batches" ON)
set(DAVU_UNITY_SOURCE_BATCH 8 CACHE STRING "Library sources per batch")

# davu_file_local_names(<out> <source>): the names a source defines at the
# top level (first column): functions, types and constants.
function(davu_file_local_names out src)
  set(function_re "^[A-Za-z_][A-Za-z0-9_:<>, *&]*[ *&]([A-Za-z_][A-Za-z0-9_]*)\\(")
  set(type_re "^(struct|class|enum|enum class|union) ([A-Za-z_][A-Za-z0-9_]*)( |$|:)")
  set(constant_re "^(static )?(inline )?(constexpr|const) [^=(]*[ *&]([A-Za-z_][A-Za-z0-9_]*)(\\[[^]]*\\])? *[={]")
  set(alias_re "^(using|typedef) ([A-Za-z_][A-Za-z0-9_]*) =")
  file(STRINGS "${src}" lines REGEX "^[A-Za-z_]")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES "${type_re}")
      list(APPEND names "${CMAKE_MATCH_2}")
    elseif(line MATCHES "${constant_re}")
      list(APPEND names "${CMAKE_MATCH_4}")
    elseif(line MATCHES "${alias_re}")
      list(APPEND names "${CMAKE_MATCH_2}")
    elseif(NOT line MATCHES "^(return|using|namespace|typedef) " AND line MATCHES "${function_re}")
      list(APPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# davu_batch_library_sources(<target>): puts the target's .cpp files into
# batch files (first fit: the first batch with room and no shared name).
# A file is batched only with files of its own DAVU_BATCH_GROUP (unset is a
# group too): a program that links one group never pulls in the other's code.
function(davu_batch_library_sources target)
  get_target_property(srcs ${target} SOURCES)
  set(batch_count 0)
  foreach(src IN LISTS srcs)
    if(NOT src MATCHES "\\.cpp$" OR src MATCHES "/cmake/empty\\.cpp$")
      continue()
    endif()
    get_source_file_property(defs "${src}" COMPILE_DEFINITIONS)
    get_source_file_property(opts "${src}" COMPILE_OPTIONS)
    # A macro defined in one file would reach the files after it.
    file(STRINGS "${src}" macros REGEX "^[ ]*#[ ]*define " LIMIT_COUNT 1)
    if(defs OR opts OR macros)
      continue()
    endif()
    davu_file_local_names(names "${src}")
    get_source_file_property(group "${src}" DAVU_BATCH_GROUP)
    set(placed -1)
    set(i 0)
    while(i LESS batch_count)
      list(LENGTH files_${i} n)
      if(n LESS DAVU_UNITY_SOURCE_BATCH AND group STREQUAL group_${i})
        set(common ${names})
        list(REMOVE_ITEM common ${names_${i}} "")
        list(LENGTH common left)
        list(LENGTH names all)
        if(left EQUAL all)
          set(placed ${i})
          break()
        endif()
      endif()
      math(EXPR i "${i} + 1")
    endwhile()
    if(placed EQUAL -1)
      set(placed ${batch_count})
      set(files_${placed} "")
      set(names_${placed} "")
      set(group_${placed} "${group}")
      math(EXPR batch_count "${batch_count} + 1")
    endif()
    list(APPEND files_${placed} "${src}")
    list(APPEND names_${placed} ${names})
  endforeach()
  set(i 0)
  while(i LESS batch_count)
    list(LENGTH files_${i} n)
    if(n GREATER 1)
      set(body "// Generated by davu_library.\n")
      foreach(src IN LISTS files_${i})
        # By its path below src/ (an include folder), so another checkout
        # writes the same file and the compiler cache still hits.
        file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/src" "${src}")
        string(APPEND body "#include \"${rel}\"\n")
      endforeach()
      set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity/batch_${i}.cpp")
      file(CONFIGURE OUTPUT "${file}" CONTENT "${body}")
      set_source_files_properties(${files_${i}} PROPERTIES HEADER_FILE_ONLY ON)
      target_sources(${target} PRIVATE "${file}")
    endif()
    math(EXPR i "${i} + 1")
  endwhile()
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
  if(DAVU_UNITY_SOURCES)
    # Batched at the end of the folder's list file, so per-source settings
    # made after this call are seen and keep their file out of the batches.
    # (DEFER reads variables when the call runs, so the name goes in as text.)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL davu_batch_library_sources [[${name}]])")
  endif()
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

# Test code is checked, not shipped: light optimisation and line tables only
# (backtraces still name files and lines). This halves its compile time; the
# libraries under test keep the build type's flags.
set(DAVU_TEST_COMPILE_OPTIONS "$<$<NOT:$<CONFIG:Debug>>:-Og;-g1>")

# Test sources are compiled a few to a translation unit, so the shared
# headers (GoogleTest, Qt, the model) are parsed and instantiated once per
# batch instead of once per file. Each test file still declares its helpers
# in an anonymous namespace: names must not repeat within one folder.
option(DAVU_UNITY_TESTS "Compile test sources in batches" ON)
set(DAVU_UNITY_TEST_BATCH 8 CACHE STRING "Test sources per batch")

# davu_unity_sources(<out> <target> <sources...>): the batch files for the
# sources, written into the build tree. They include each source by its path
# below tests/ (an include folder), never by absolute path, so a checkout at
# another path produces the same files and the compiler cache still hits.
function(davu_unity_sources out target)
  set(batches "")
  set(body "")
  set(count 0)
  set(index 0)
  foreach(src IN LISTS ARGN)
    file(RELATIVE_PATH rel "${CMAKE_CURRENT_SOURCE_DIR}" "${src}")
    string(APPEND body "#include \"${rel}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL DAVU_UNITY_TEST_BATCH)
      set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity/batch_${index}.cpp")
      file(CONFIGURE OUTPUT "${file}" CONTENT "// Generated by davu_tests.\n${body}")
      list(APPEND batches "${file}")
      set(body "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  if(count GREATER 0)
    set(file "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity/batch_${index}.cpp")
    file(CONFIGURE OUTPUT "${file}" CONTENT "// Generated by davu_tests.\n${body}")
    list(APPEND batches "${file}")
  endif()
  set(${out} ${batches} PARENT_SCOPE)
endfunction()

# davu_check_unity_names(<target> <sources...>): a function defined at the top
# level of two files of one test executable would, in one batch, either clash
# or, worse, quietly bind a call to the other file's overload. Configuring
# stops and names them. (Top-level definitions start in the first column.)
function(davu_check_unity_names target)
  set(definition "^[A-Za-z_][A-Za-z0-9_:<>, *&]*[ *&]([A-Za-z_][A-Za-z0-9_]*)\\(")
  set(clashes "")
  foreach(src IN LISTS ARGN)
    file(STRINGS "${src}" lines REGEX "${definition}")
    set(names "")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^(return|using|namespace|typedef) " AND line MATCHES "${definition}")
        list(APPEND names "${CMAKE_MATCH_1}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
    foreach(name IN LISTS names)
      if(DEFINED owner_${name})
        string(APPEND clashes "\n  ${name}(): ${owner_${name}} and ${src}")
      else()
        set(owner_${name} "${src}")
      endif()
    endforeach()
  endforeach()
  if(clashes)
    message(FATAL_ERROR "${target} is compiled in batches (DAVU_UNITY_TESTS), and these helper "
      "functions are defined in two of its files; give one of each pair another name:${clashes}")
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
  # Files that need the checkout's path are compiled alone: it would make
  # every file of their batch miss the compiler cache in another checkout.
  set(batched "")
  foreach(src IN LISTS srcs)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    file(STRINGS "${src}" uses REGEX "DAVU_SOURCE_DIR" LIMIT_COUNT 1)
    # A file given definitions of its own keeps them only compiled alone.
    get_source_file_property(defs "${src}" COMPILE_DEFINITIONS)
    if(uses)
      set_property(SOURCE "${src}" APPEND PROPERTY COMPILE_DEFINITIONS DAVU_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    elseif(defs)
    else()
      list(APPEND batched "${src}")
    endif()
  endforeach()
  set(compiled ${srcs})
  if(DAVU_UNITY_TESTS)
    davu_check_unity_names(${exe} ${srcs})
    davu_unity_sources(batches ${exe} ${batched})
    # The sources stay in the target (editors, the source-list check) but
    # are compiled through their batch.
    set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
    list(APPEND compiled ${batches})
  endif()
  add_executable(${exe} ${compiled})
  if(DAVU_UNITY_TESTS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A fixture in one file's anonymous namespace is no longer in the main
    # file of its batch, which GCC would warn about for every test using it.
    # (Clang has no such warning, and warns about the unknown option.)
    target_compile_options(${exe} PRIVATE -Wno-subobject-linkage)
  endif()
  davu_track_sources(${exe} ${srcs})
  target_compile_options(${exe} PRIVATE ${DAVU_WARNINGS} ${DAVU_TEST_COMPILE_OPTIONS})
  target_link_libraries(${exe} PRIVATE davu_testsupport ${ARG_DEPS})
  target_precompile_headers(${exe} REUSE_FROM davu_testsupport)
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

# Modules: the code that needs a large system library only some work uses
# (text recognition, audio, HEIF pictures, charts) is built as a shared
# module that the program loads when that work first runs
# (platform/core/PlatformModule), so no process pays at start for libraries
# it may never call. They sit in one folder of the build tree, beside the
# program when installed.
set(DAVU_MODULE_DIR "${CMAKE_BINARY_DIR}/lib/davuror")
set(DAVU_MODULE_INSTALL_DIR "${CMAKE_INSTALL_LIBDIR}/davuror")
file(RELATIVE_PATH DAVU_MODULE_RELATIVE_DIR "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${DAVU_MODULE_INSTALL_DIR}")

# davu_module(<name> DIR <folder> [FOR <static library>] DEPS <targets...>):
# lib<name>.so from the folder's sources. It links only system libraries and
# Qt (never our static libraries, whose state would be doubled); FOR names
# the library whose users need it built.
function(davu_module name)
  cmake_parse_arguments(ARG "" "DIR;FOR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h")
  add_library(${name} MODULE ${srcs})
  davu_track_sources(${name} ${srcs})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${DAVU_MODULE_DIR}"
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/src")
  target_compile_options(${name} PRIVATE ${DAVU_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  # Everything it uses resolved at link time, from the libraries it names;
  # not under the fuzzers' sanitizers, whose runtime only programs link.
  if(NOT DAVU_LIBFUZZER)
    target_link_options(${name} PRIVATE -Wl,-z,defs)
  endif()
  target_link_options(${name} PRIVATE -Wl,--as-needed -Wl,-O1)
  if(ARG_FOR)
    add_dependencies(${ARG_FOR} ${name})
  endif()
  install(TARGETS ${name} LIBRARY DESTINATION ${DAVU_MODULE_INSTALL_DIR})
endfunction()
