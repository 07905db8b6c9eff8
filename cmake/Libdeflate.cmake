# libdeflate's CRC-32, the archive engine's checksum, as the target corvane_libdeflate.
#
# Linux builds use Debian's libdeflate-dev. Debian has no mingw-w64 build of it, so the Windows
# builds compile the CRC-32 and the x86 CPU detection from Debian's libdeflate source package,
# which scripts/bootstrap.sh (scripts/fetch-sources.sh) unpacks into build/deps/libdeflate-source.
# The rest of the library (its whole-buffer deflate) is not used: the engine streams.
if(TARGET corvane_libdeflate)
  return()
endif()

if(WIN32)
  include(DebianSource)
  corvane_debian_source(CORVANE_LIBDEFLATE_DIR libdeflate lib/crc32.c)
  add_library(corvane_libdeflate STATIC
    ${CORVANE_LIBDEFLATE_DIR}/lib/crc32.c
    ${CORVANE_LIBDEFLATE_DIR}/lib/utils.c
    ${CORVANE_LIBDEFLATE_DIR}/lib/x86/cpu_features.c)
  target_include_directories(corvane_libdeflate SYSTEM PUBLIC ${CORVANE_LIBDEFLATE_DIR})
  # Not our code: its warnings are not ours to fix.
  target_compile_options(corvane_libdeflate PRIVATE -w)
else()
  # The static library: the programs take only the CRC-32 from it, and mapping the whole shared
  # library would cost the extraction about 150 KiB of its small resident memory.
  find_library(CORVANE_LIBDEFLATE_STATIC NAMES libdeflate.a REQUIRED)
  find_path(CORVANE_LIBDEFLATE_INCLUDE NAMES libdeflate.h REQUIRED)
  add_library(corvane_libdeflate STATIC IMPORTED GLOBAL)
  set_target_properties(corvane_libdeflate PROPERTIES
    IMPORTED_LOCATION "${CORVANE_LIBDEFLATE_STATIC}"
    INTERFACE_INCLUDE_DIRECTORIES "${CORVANE_LIBDEFLATE_INCLUDE}")
endif()
