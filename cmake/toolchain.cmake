# Compiler set-up shared by every target: warnings, sanitizers and ccache.

find_program(OVRIM_CCACHE ccache)
if(OVRIM_CCACHE)
  # The cache is keyed on paths relative to the project (and not on the build folder), so that
  # every clone and worktree on a machine, and every fresh clone CI makes, shares one cache.
  # It lives where ccache keeps it by default, between runs; CCACHE_DIR chooses another.
  # The precompiled headers are rebuilt in every build folder, so their times are new and
  # their defines differ from the sources': ccache's sloppiness for them lets the objects that
  # use them hit all the same (it still hashes the header's contents).
  set(OVRIM_CCACHE_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}
      CCACHE_NOHASHDIR=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      ${OVRIM_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${OVRIM_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${OVRIM_CCACHE_LAUNCHER})
endif()

# A fault names its file relative to the project (std::source_location, __FILE__), whatever
# folder the project was cloned to. A batch of a unity build includes its files by absolute
# path, and the compiler cache, which keys on paths relative to the project, would otherwise
# hand one clone an object that names the files of another.
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

add_library(ovrim_options INTERFACE)
target_compile_options(ovrim_options INTERFACE -Wall -Wextra -Wno-psabi -Wno-missing-field-initializers)
if(OVRIM_WERROR)
  target_compile_options(ovrim_options INTERFACE -Werror)
endif()

if(OVRIM_SANITIZE AND OVRIM_TSAN)
  message(FATAL_ERROR "OVRIM_SANITIZE and OVRIM_TSAN exclude each other")
endif()
if(OVRIM_SANITIZE)
  # The address sanitizer build exists to run the tests, and its compilation is most of CI's
  # time: unoptimised it compiles a quarter faster (the tests run a little slower, which costs
  # far less), with line tables for its reports instead of full debug information.
  add_compile_options(-O0 -g1)
elseif(OVRIM_TSAN)
  # ThreadSanitizer wants -O1 to run at a usable speed; line tables for its reports.
  add_compile_options(-O1 -g1)
endif()
if(OVRIM_SANITIZE)
  # The null check is left to AddressSanitizer: g++ 12 tests the wrong flags after the weak
  # init-function check of an extern thread_local and reports a null pointer that is none.
  # So is the object-size check, which finds the overruns AddressSanitizer finds. The alignment
  # check is left out: it guards every member access and reference (a sixth of this build's
  # compile time) against pointers that this code never makes, as it reads typed values out of
  # byte buffers with memcpy only.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=null,object-size,alignment
                      -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(OVRIM_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
