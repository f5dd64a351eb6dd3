# src/platform/pdf/damaged/ stands below the rest of src/platform/pdf
# (DEVELOPING.md). Fails, naming each include that crosses the line, when
#  - a file in damaged/ includes a header of src/platform/pdf other than
#    the low-level ones below,
#  - a low-level file includes a header of src/platform/pdf other than the
#    low-level ones, or any of damaged/ (it would lead back up),
#  - any other file of src/ includes a header of damaged/ but
#    PdfDamagedFile.h, or does so from outside src/platform/pdf.
# Includes are resolved as the compiler does: beside the file first, then
# below src/.
#
#   cmake -DSOURCE_DIR=<checkout>/src -P cmake/PdfDamagedBoundary.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "Give the checkout's src folder: -DSOURCE_DIR=...")
endif()

# What damaged/ may use of src/platform/pdf (headers and their sources),
# and the sources those use in turn.
set(low_level
  MuContext PdfAppendOutput PdfAppendedUpdate PdfClearStreams PdfDocumentState PdfEncryptedStreams PdfError
  PdfFileSource PdfObjectStreamPacking PdfObjectStreamWriter PdfPageMapCache PdfPageTreeEdits PdfStreamBytes
  PdfTreePages PdfTreeWalk PdfUpdateFaults PdfWriteMending PdfWriteTally)
set(public_header "platform/pdf/damaged/PdfDamagedFile.h")

# kind(<out> <path below src/>): damaged, low, flat or other.
function(kind out rel)
  if(rel MATCHES "^platform/pdf/damaged/")
    set(${out} damaged PARENT_SCOPE)
  elseif(rel MATCHES "^platform/pdf/([^/]+)\\.(h|cpp)$")
    if(CMAKE_MATCH_1 IN_LIST low_level)
      set(${out} low PARENT_SCOPE)
    else()
      set(${out} flat PARENT_SCOPE)
    endif()
  else()
    set(${out} other PARENT_SCOPE)
  endif()
endfunction()

file(GLOB_RECURSE files "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.cpp")
set(faults "")
set(checked 0)
foreach(file IN LISTS files)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
  kind(from "${rel}")
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  get_filename_component(dir "${file}" DIRECTORY)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*$" "\\1" included "${line}")
    if(EXISTS "${dir}/${included}")
      get_filename_component(path "${dir}/${included}" ABSOLUTE)
    else()
      get_filename_component(path "${SOURCE_DIR}/${included}" ABSOLUTE)
    endif()
    file(RELATIVE_PATH to "${SOURCE_DIR}" "${path}")
    kind(target "${to}")
    math(EXPR checked "${checked} + 1")
    set(fault "")
    if(from STREQUAL "damaged" AND target STREQUAL "flat")
      set(fault "damaged/ includes a header that is not low-level")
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
      string(APPEND faults "\n  ${rel}: #include \"${included}\": ${fault}")
    endif()
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "Includes across the line below damaged/ (cmake/PdfDamagedBoundary.cmake):${faults}")
endif()
message(STATUS "${checked} includes of src/ keep damaged/ below its callers")
