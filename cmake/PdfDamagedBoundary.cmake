# src/platform/pdf/damaged/ stands below the rest of src/platform/pdf
# (DEVELOPING.md). Fails, naming each include that crosses the line, when
#  - a file in damaged/ includes a file of src/platform/pdf other than the
#    low-level ones (cmake/PdfLowLevel.cmake),
#  - a low-level file includes a file of src/platform/pdf other than the
#    low-level ones, or any of damaged/ (it would lead back up),
#  - any other file of src/ includes a file of damaged/ but
#    PdfDamagedFile.h, or does so from outside src/platform/pdf,
#  - a file in damaged/ or a low-level file includes what this check cannot
#    read (a name given by a macro).
# Every file of src/ is read, in every folder and whatever its kind, and
# every include in it, "quoted" or <angled>, of a file of any kind: a file
# in a folder of src/platform/pdf other than damaged/ is above the line.
# Includes are resolved as the compiler does: "quoted" beside the file
# first, then below src/; <angled> below src/ (or not ours). A function
# declared by hand rather than included is seen at link level
# (cmake/PdfDamagedLink.cmake).
#
#   cmake -DSOURCE_DIR=<checkout>/src -P cmake/PdfDamagedBoundary.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "Give the checkout's src folder: -DSOURCE_DIR=...")
endif()

include("${CMAKE_CURRENT_LIST_DIR}/PdfLowLevel.cmake")
set(public_header "platform/pdf/damaged/PdfDamagedFile.h")

# kind(<out> <path below src/>): damaged, low, flat or other.
function(kind out rel)
  if(rel MATCHES "^platform/pdf/damaged/")
    set(${out} damaged PARENT_SCOPE)
  elseif(rel MATCHES "^platform/pdf/([^/.]+)(\\.[^/]*)?$" AND CMAKE_MATCH_1 IN_LIST DAVU_PDF_LOW_LEVEL)
    set(${out} low PARENT_SCOPE)
  elseif(rel MATCHES "^platform/pdf/")
    set(${out} flat PARENT_SCOPE)
  else()
    set(${out} other PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files "${SOURCE_DIR}/*")
list(FILTER files INCLUDE REGEX "\\.(h|hh|hpp|hxx|c|cc|cpp|cxx|inc|inl|ipp|tpp)$")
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
      if(from STREQUAL "damaged" OR from STREQUAL "low")
        set(fault "an include this check cannot read")
      endif()
    endif()
    if(path)
      file(RELATIVE_PATH to "${SOURCE_DIR}" "${path}")
    endif()
    kind(target "${to}")
    if(fault)
    elseif(NOT path)
    elseif(from STREQUAL "damaged" AND target STREQUAL "flat")
      set(fault "damaged/ includes a file that is not low-level")
    elseif(from STREQUAL "low" AND target STREQUAL "flat")
      set(fault "a low-level file includes one that is not")
    elseif(from STREQUAL "low" AND target STREQUAL "damaged")
      set(fault "a low-level file includes damaged/")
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
  message(FATAL_ERROR "Includes across the line below damaged/ (cmake/PdfDamagedBoundary.cmake):${faults}")
endif()
message(STATUS "${checked} includes of src/ keep damaged/ below its callers")
