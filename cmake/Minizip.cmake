# minizip, the ZIP reader of the VM packs, as the target corvane_minizip.
#
# Linux builds use Debian's libminizip-dev. Debian has no mingw-w64 build of it, so the Windows
# builds compile minizip's reading sources from Debian's zlib source package, which
# scripts/bootstrap.sh (scripts/fetch-sources.sh) unpacks into build/deps/zlib-source, against
# the static zlib of libz-mingw-w64-dev.
if(TARGET corvane_minizip)
  return()
endif()

if(WIN32)
  include(DebianSource)
  corvane_debian_source(CORVANE_ZLIB_SOURCE zlib contrib/minizip/unzip.c)
  set(CORVANE_MINIZIP_DIR "${CORVANE_ZLIB_SOURCE}/contrib/minizip")
  add_library(corvane_minizip STATIC
    ${CORVANE_MINIZIP_DIR}/unzip.c
    ${CORVANE_MINIZIP_DIR}/ioapi.c
    ${CORVANE_MINIZIP_DIR}/iowin32.c)
  target_include_directories(corvane_minizip SYSTEM PUBLIC ${CORVANE_MINIZIP_DIR})
  # Not our code: its warnings are not ours to fix.
  target_compile_options(corvane_minizip PRIVATE -w)
  target_link_libraries(corvane_minizip PUBLIC ZLIB::ZLIB)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
  add_library(corvane_minizip INTERFACE)
  target_link_libraries(corvane_minizip INTERFACE PkgConfig::MINIZIP)
endif()
