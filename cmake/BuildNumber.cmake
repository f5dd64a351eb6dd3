# The build number the about card shows after the version: the number of
# commits of the checkout, read when the project is configured. A tree
# without git or without its history (a source archive) is build 1.
set(DAVU_BUILD_NUMBER 1)
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" rev-list --count HEAD
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
    OUTPUT_VARIABLE davu_commit_count
    RESULT_VARIABLE davu_git_result
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  if(davu_git_result EQUAL 0 AND davu_commit_count MATCHES "^[1-9][0-9]*$")
    set(DAVU_BUILD_NUMBER "${davu_commit_count}")
  endif()
endif()
message(STATUS "Build number: ${DAVU_BUILD_NUMBER}")
