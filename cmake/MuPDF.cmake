# Debian ships MuPDF as static archives that need their third-party libraries
# spelled out; only src/platform links this target. zlib goes in as a plain
# -lz so it lands after the archives even when another target linked it first.
find_library(MUPDF_LIB mupdf PATHS /usr/lib REQUIRED)
find_library(MUPDF_THIRD_LIB mupdf-third PATHS /usr/lib REQUIRED)
pkg_check_modules(MUPDF_DEPS REQUIRED IMPORTED_TARGET harfbuzz freetype2 libopenjp2 libjpeg)
add_library(davu_mupdf INTERFACE)
target_link_libraries(davu_mupdf INTERFACE
  ${MUPDF_LIB} ${MUPDF_THIRD_LIB} PkgConfig::MUPDF_DEPS jbig2dec gumbo mujs z m)
