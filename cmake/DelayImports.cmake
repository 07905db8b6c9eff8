# Delay-import libraries for the system DLLs the Windows programs use beyond kernel32.
#
# A static import is resolved by the loader at process start, before any code of the program
# runs, with the default search order, which begins in the program's own folder: a DLL planted
# beside an installer would be loaded in place of the system one (and so would every DLL the
# system one imports in turn). Imported through these libraries instead, each DLL is loaded on
# the first call into it, after the DLL search hardening has run, by the hook in
# common/DllSearchHardening.cpp, from the system folder only.
#
# corvane_delay_import_library(DLL OUT_VAR): makes lib<dll>_delay.a in the build tree from the
# toolchain's import library lib<dll>.a (every function it imports; data imports cannot be
# delayed) and puts its path into OUT_VAR. It also writes <dll>_thunks.rsp, linker options that
# keep the delay thunk of every function (see corvane_keep_delay_thunks).
#
# corvane_keep_delay_thunks(TARGET DLL): for a DLL whose header declares every function dllimport
# with no way to turn that off (wininet). The i686 linker drops the delay thunk of a function
# that is called only through its import pointer, and leaves that pointer null; naming every
# thunk as undefined (-u) keeps them all. The program grows by one small thunk per function of
# the DLL. cmake/FinishProgram.py fails the build of a program where a thunk is missing.

function(corvane_delay_import_library dll out_var)
  string(TOUPPER ${dll} upper)
  set(library ${CMAKE_BINARY_DIR}/delayimp/lib${dll}_delay.a)
  set(${out_var} ${library} PARENT_SCOPE)
  if(EXISTS ${library})
    return()
  endif()
  find_library(CORVANE_IMPORT_${upper} NAMES ${dll} REQUIRED NO_CMAKE_ENVIRONMENT_PATH NO_SYSTEM_ENVIRONMENT_PATH)
  execute_process(COMMAND ${CMAKE_NM} ${CORVANE_IMPORT_${upper}} OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE failed ERROR_QUIET)
  if(failed)
    message(FATAL_ERROR "cannot list ${CORVANE_IMPORT_${upper}}")
  endif()
  # A function has both an import thunk (T name) and an import pointer (I __imp_name); on i686
  # both carry the leading underscore of C names, and stdcall names their "@n".
  string(REGEX MATCHALL "[^\n]+ I __imp_[^\n]+" pointers "${symbols}")
  string(REGEX MATCHALL "[^\n]+ T [^\n]+" thunks "${symbols}")
  list(TRANSFORM thunks REPLACE "^.* T " "")
  set(exports "")
  foreach(pointer IN LISTS pointers)
    string(REGEX REPLACE "^.* I __imp_" "" name "${pointer}")
    list(FIND thunks "${name}" found)
    if(found EQUAL -1)
      continue()
    endif()
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
      string(REGEX REPLACE "^_" "" name "${name}")
    endif()
    string(APPEND exports "  ${name}\n")
  endforeach()
  set(thunks "${exports}")
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    string(REGEX REPLACE "  ([^\n]+)\n" "-u _\\1\n" thunks "${thunks}")
  else()
    string(REGEX REPLACE "  ([^\n]+)\n" "-u \\1\n" thunks "${thunks}")
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/delayimp/${dll}_thunks.rsp "${thunks}")
  set(def ${CMAKE_BINARY_DIR}/delayimp/${dll}.def)
  file(WRITE ${def} "LIBRARY ${upper}.dll\nEXPORTS\n${exports}")
  # --kill-at: the DLL exports "GetKeyState", which i686 code calls as "_GetKeyState@4".
  execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --kill-at --output-delaylib ${library}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot make the delay-import library of ${dll}")
  endif()
endfunction()

function(corvane_keep_delay_thunks target dll)
  target_link_options(${target} INTERFACE "LINKER:@${CMAKE_BINARY_DIR}/delayimp/${dll}_thunks.rsp")
endfunction()
