# corvane_debian_source(VAR PACKAGE FILE): the folder into which scripts/fetch-sources.sh (run by
# scripts/bootstrap.sh) unpacks Debian's source package PACKAGE, as the cache path VAR; stops the
# configuration when FILE is not in it.
function(corvane_debian_source var package file)
  set(${var} "${PROJECT_SOURCE_DIR}/build/deps/${package}-source"
      CACHE PATH "Debian's ${package} source package, unpacked")
  if(NOT EXISTS "${${var}}/${file}")
    message(FATAL_ERROR "${package}'s sources are not in ${${var}}: "
                        "run scripts/bootstrap.sh, which fetches them")
  endif()
endfunction()
