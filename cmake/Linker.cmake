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
