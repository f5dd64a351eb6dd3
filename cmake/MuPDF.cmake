# Debian ships MuPDF as static archives that need their third-party libraries
# spelled out; only src/platform links this target. zlib goes in as a plain
# -lz so it lands after the archives even when another target linked it first.
find_library(MUPDF_LIB mupdf PATHS /usr/lib REQUIRED)
find_library(MUPDF_THIRD_LIB mupdf-third PATHS /usr/lib REQUIRED)
pkg_check_modules(MUPDF_DEPS REQUIRED IMPORTED_TARGET harfbuzz freetype2)

# The decoders only MuPDF calls go in from their static archives where the
# -dev packages ship them: each shared object a program names costs its start
# a mapping and its relocations, and a one-shot tool starts often. HarfBuzz
# and FreeType stay shared: Qt Gui loads them anyway.
set(davu_mupdf_decoders)
foreach(decoder openjp2 jpeg jbig2dec gumbo mujs)
  find_library(DAVU_STATIC_${decoder} NAMES lib${decoder}.a)
  if(DAVU_STATIC_${decoder})
    list(APPEND davu_mupdf_decoders "${DAVU_STATIC_${decoder}}")
  else()
    list(APPEND davu_mupdf_decoders ${decoder})
  endif()
endforeach()

add_library(davu_mupdf INTERFACE)
target_link_libraries(davu_mupdf INTERFACE
  ${MUPDF_LIB} ${MUPDF_THIRD_LIB} ${davu_mupdf_decoders} PkgConfig::MUPDF_DEPS z m)
# MuPDF 1.21 compares objects of two documents by looking into both
# documents' tables, from a store lookup that holds neither's lock:
# platform/pdf/base/MuContext.cpp answers such comparisons itself. It also reads
# a damaged object stream again at every reference to an object it could
# not read from it: MuContext.cpp refuses those at once after the first.
# And it gives up on a page whose chain of /Parent loops: MuContext.cpp
# ends the chain where it comes back. And its reading of a stored stream
# runs on past a /Length too long into the objects after it: MuContext.cpp
# gives it the length readers read.
target_link_options(davu_mupdf INTERFACE "LINKER:--wrap=pdf_objcmp" "LINKER:--wrap=pdf_cache_object"
  "LINKER:--wrap=pdf_dict_get_inheritable" "LINKER:--wrap=fz_open_endstream_filter")
