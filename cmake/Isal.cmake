# ISA-L's deflate decoder, the archive engine's inflate on x86-64 Linux, as the target
# corvane_isal; CORVANE_HAVE_ISAL says whether there is one. It comes from Debian's libisal-dev
# (its shared library: Debian ships no static one). The Windows builds inflate with zlib: ISA-L
# has no assembly for 32-bit x86, the shipping programs, and its portable C decoder was slower
# than zlib's in the x86_64 Windows build (docs/building.md).
if(TARGET corvane_isal)
  return()
endif()

set(CORVANE_HAVE_ISAL OFF)
if(NOT WIN32 AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  find_library(CORVANE_ISAL_LIBRARY NAMES isal REQUIRED)
  find_path(CORVANE_ISAL_INCLUDE NAMES igzip_lib.h PATH_SUFFIXES isa-l REQUIRED)
  add_library(corvane_isal SHARED IMPORTED GLOBAL)
  set_target_properties(corvane_isal PROPERTIES
    IMPORTED_LOCATION "${CORVANE_ISAL_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${CORVANE_ISAL_INCLUDE}"
    INTERFACE_COMPILE_DEFINITIONS AL_HAVE_ISAL)
  set(CORVANE_HAVE_ISAL ON)
endif()
