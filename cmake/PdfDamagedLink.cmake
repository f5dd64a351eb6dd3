# The line below damaged/ (DEVELOPING.md) at link level: what damaged/ and
# the low-level files (cmake/PdfLowLevel.cmake) call, compiled on their own,
# and what the rest of src/platform/pdf defines. Fails, naming each symbol,
# when
#  - an object of damaged/ uses a symbol that only the files above the line
#    define,
#  - a low-level object uses one that only damaged/ or the files above it
#    define.
# This sees what no include shows: a function declared by hand.
#
#   cmake -DNM=nm -DDAMAGED="a.o|b.o" -DLOW="c.o|d.o" -DLIBRARY=libdavu_platform_pdf.a
#         -P cmake/PdfDamagedLink.cmake

cmake_minimum_required(VERSION 3.25)

foreach(input NM DAMAGED LOW LIBRARY)
  if(NOT ${input})
    message(FATAL_ERROR "Give -D${input}=...")
  endif()
endforeach()
string(REPLACE "|" ";" DAMAGED "${DAMAGED}")
string(REPLACE "|" ";" LOW "${LOW}")

# symbols(<out> <defined|undefined> <files...>): the mangled names nm lists.
function(symbols out which)
  if(which STREQUAL "defined")
    set(option --defined-only)
  else()
    set(option --undefined-only)
  endif()
  execute_process(COMMAND "${NM}" ${option} --format=posix ${ARGN}
    OUTPUT_VARIABLE listed RESULT_VARIABLE failed ERROR_VARIABLE errors)
  if(failed)
    message(FATAL_ERROR "${NM} failed: ${errors}")
  endif()
  string(REGEX MATCHALL "(^|\n)[^ \n:]+ [A-Za-z] " rows "${listed}")
  set(names "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^\n?([^ ]+) ([A-Za-z]) $" "\\1;\\2" parts "${row}")
    list(GET parts 0 name)
    list(GET parts 1 type)
    # Local symbols (lower-case types, save weak ones) are no one else's.
    if(which STREQUAL "defined" AND type MATCHES "^[a-z]$" AND NOT type MATCHES "^[vw]$")
      continue()
    endif()
    list(APPEND names "${name}")
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out} "${names}" PARENT_SCOPE)
endfunction()

symbols(damaged_defined defined ${DAMAGED})
symbols(damaged_used undefined ${DAMAGED})
symbols(low_defined defined ${LOW})
symbols(low_used undefined ${LOW})
symbols(library_defined defined "${LIBRARY}")

# The library holds the files below the line too: a symbol they use and do
# not define themselves, where the library defines it, is defined above.
# Looked up in one string: lists of thousands are slow to search in CMake.
list(JOIN library_defined "\n" library_text)
set(library_text "\n${library_text}\n")
list(JOIN damaged_defined "\n" damaged_text)
set(damaged_text "\n${damaged_text}\n")

set(faults "")
list(REMOVE_ITEM damaged_used ${damaged_defined} ${low_defined})
foreach(name IN LISTS damaged_used)
  string(FIND "${library_text}" "\n${name}\n" at)
  if(at GREATER -1)
    list(APPEND faults "damaged/ uses ${name}, defined above the line")
  endif()
endforeach()
list(REMOVE_ITEM low_used ${low_defined})
foreach(name IN LISTS low_used)
  string(FIND "${damaged_text}" "\n${name}\n" damaged_at)
  string(FIND "${library_text}" "\n${name}\n" library_at)
  if(damaged_at GREATER -1)
    list(APPEND faults "a low-level file uses ${name}, defined in damaged/")
  elseif(library_at GREATER -1)
    list(APPEND faults "a low-level file uses ${name}, defined above the line")
  endif()
endforeach()

if(faults)
  # Named as the code names them.
  find_program(CXXFILT c++filt)
  set(shown "")
  foreach(fault IN LISTS faults)
    if(CXXFILT AND fault MATCHES "^(.* uses )([^ ]+)(, .*)$")
      set(head "${CMAKE_MATCH_1}")
      set(tail "${CMAKE_MATCH_3}")
      execute_process(COMMAND "${CXXFILT}" "${CMAKE_MATCH_2}" OUTPUT_VARIABLE name OUTPUT_STRIP_TRAILING_WHITESPACE)
      set(fault "${head}${name}${tail}")
    endif()
    string(APPEND shown "\n  ${fault}")
  endforeach()
  message(FATAL_ERROR "Calls across the line below damaged/ (cmake/PdfDamagedLink.cmake):${shown}")
endif()
list(LENGTH damaged_used damaged_count)
list(LENGTH low_used low_count)
message(STATUS "damaged/ uses ${damaged_count} symbols from elsewhere and the low-level files ${low_count}: "
               "none defined above the line")
