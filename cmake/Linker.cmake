# LLVM's linker: the test executables and the program carry tens of megabytes
# of debug information, which the default GNU linker takes many seconds per
# link to copy. tools/setup.sh installs it; without it the default is used.
include(CheckLinkerFlag)
find_program(DAVU_LLD ld.lld)
if(DAVU_LLD)
  check_linker_flag(CXX "-fuse-ld=lld" DAVU_LINKER_LLD)
  if(DAVU_LINKER_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Start-up: every library a program names is loaded and relocated before
# main, whether its code is called or not. Name only those whose symbols are
# used, optimise the symbol hash tables for the loader, and use the GNU hash
# style it looks symbols up fastest in. Binding stays lazy: a symbol is
# looked up on its first call, not all of them at start.
add_link_options(LINKER:--as-needed LINKER:-O1 LINKER:--hash-style=gnu)
