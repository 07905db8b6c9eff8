# ISA-L's deflate decoder, the archive engine's inflate where ISA-L has its x86-64 assembly, as
# the target corvane_isal; CORVANE_HAVE_ISAL says whether there is one. Elsewhere (32-bit x86)
# the engine inflates with zlib: ISA-L's portable C decoder is no faster than zlib's there.
#
# Linux builds use Debian's libisal-dev (its shared library: Debian ships no static one).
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
