# Debian ships MuPDF as static archives that need their third-party libraries
# spelled out; only src/platform links this target.
find_library(MUPDF_LIB mupdf PATHS /usr/lib REQUIRED)
find_library(MUPDF_THIRD_LIB mupdf-third PATHS /usr/lib REQUIRED)
pkg_check_modules(MUPDF_DEPS REQUIRED IMPORTED_TARGET harfbuzz freetype2 libopenjp2 libjpeg)
add_library(davu_mupdf INTERFACE)
target_link_libraries(davu_mupdf INTERFACE
  ${MUPDF_LIB} ${MUPDF_THIRD_LIB} PkgConfig::MUPDF_DEPS jbig2dec gumbo mujs ZLIB::ZLIB m)
# Spelled as a flag as well: the de-duplicated link line may list zlib before
# the static archives, where an as-needed link drops it.
target_link_libraries(davu_mupdf INTERFACE -lz)
