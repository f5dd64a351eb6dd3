# src/platform/pdf stands in three layers, one folder each (DEVELOPING.md):
# base/ at the bottom, damaged/ above it, and the document layer, the rest
# of src/platform/pdf, on top. Fails, naming each include that crosses a
# line, when
#  - a file in base/ includes a file of src/platform/pdf outside base/,
#  - a file in damaged/ includes a file of src/platform/pdf outside base/
#    and damaged/,
#  - a file in base/ or damaged/ includes a file of src/ outside
#    src/platform/pdf but src/platform/core, the one library below,
#  - any other file of src/ includes a file of damaged/ but
#    PdfDamagedFile.h, or does so from outside src/platform/pdf,
#  - a file in base/ or damaged/ includes what this check cannot read (a
#    name given by a macro).
# Every file of src/ is read, in every folder and whatever its kind, and
# every include in it, "quoted" or <angled>, of a file of any kind: a file
# in any folder of src/platform/pdf but base/ and damaged/ is of the
# document layer. Includes are resolved as the compiler does: "quoted"
# beside the file first, then below src/; <angled> below src/ (or not
# ours). A function declared by hand rather than included is seen at link
# level (cmake/PdfDamagedLink.cmake).
#
#   cmake -DSOURCE_DIR=<checkout>/src -P cmake/PdfDamagedBoundary.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "Give the checkout's src folder: -DSOURCE_DIR=...")
endif()

set(public_header "platform/pdf/damaged/PdfDamagedFile.h")

# kind(<out> <path below src/>): base, damaged, document, below (the
# library under src/platform/pdf) or other.
function(kind out rel)
  if(rel MATCHES "^platform/pdf/base/")
    set(${out} base PARENT_SCOPE)
  elseif(rel MATCHES "^platform/pdf/damaged/")
    set(${out} damaged PARENT_SCOPE)
  elseif(rel MATCHES "^platform/pdf/")
    set(${out} document PARENT_SCOPE)
  elseif(rel MATCHES "^platform/core/")
    set(${out} below PARENT_SCOPE)
  else()
    set(${out} other PARENT_SCOPE)
  endif()
endfunction()

# Every file, whatever its name ends with: any text the compiler is given
# can include.
file(GLOB_RECURSE files "${SOURCE_DIR}/*")
set(faults "")
set(checked 0)
foreach(file IN LISTS files)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
  kind(from "${rel}")
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include")
  get_filename_component(dir "${file}" DIRECTORY)
  foreach(line IN LISTS lines)
    math(EXPR checked "${checked} + 1")
    set(fault "")
    set(to "")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(included "${CMAKE_MATCH_1}")
      if(EXISTS "${dir}/${included}")
        get_filename_component(path "${dir}/${included}" ABSOLUTE)
      else()
        get_filename_component(path "${SOURCE_DIR}/${included}" ABSOLUTE)
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      set(included "${CMAKE_MATCH_1}")
      get_filename_component(path "${SOURCE_DIR}/${included}" ABSOLUTE)
      if(NOT EXISTS "${path}")
        set(path "")
      endif()
    else()
      set(included "${line}")
      set(path "")
      if(from STREQUAL "damaged" OR from STREQUAL "base")
        set(fault "an include this check cannot read")
      endif()
    endif()
    if(path)
      file(RELATIVE_PATH to "${SOURCE_DIR}" "${path}")
    endif()
    kind(target "${to}")
    if(fault)
    elseif(NOT path)
    elseif(from STREQUAL "base" AND (target STREQUAL "damaged" OR target STREQUAL "document"))
      set(fault "base/ includes a file of a layer above it")
    elseif(from STREQUAL "damaged" AND target STREQUAL "document")
      set(fault "damaged/ includes a file of the document layer")
    elseif((from STREQUAL "base" OR from STREQUAL "damaged") AND target STREQUAL "other")
      set(fault "a file below the document layer includes a file of src/ above src/platform/pdf")
    elseif(NOT from STREQUAL "damaged" AND target STREQUAL "damaged")
      if(NOT to STREQUAL public_header)
        set(fault "only damaged/PdfDamagedFile.h is included from outside damaged/")
      elseif(from STREQUAL "other")
        set(fault "damaged/ is used from src/platform/pdf only")
      endif()
    endif()
    if(fault)
      string(STRIP "${line}" shown)
      string(APPEND faults "\n  ${rel}: ${shown}: ${fault}")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes across the layers of src/platform/pdf (cmake/PdfDamagedBoundary.cmake):${faults}")
endif()
message(STATUS "${checked} includes of src/ keep base/ below damaged/ and damaged/ below its callers")
