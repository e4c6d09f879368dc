# Run by cpack after it has staged the files: declares the Debian packages of
# the libraries our programs link, as dpkg-shlibdeps finds them.
#
# CPack's own CPACK_DEBIAN_PACKAGE_SHLIBDEPS would do the same but also adds
# postinst and postrm scripts that call ldconfig for any library below
# /usr/lib, even in our private folder, which ldconfig never reads. Doing it
# here keeps ldconfig out of the package's maintainer scripts.
find_program(_shlibdeps dpkg-shlibdeps)
if(NOT _shlibdeps)
  message(FATAL_ERROR "dpkg-shlibdeps is missing: install dpkg-dev (scripts/setup does)")
endif()

file(GLOB_RECURSE _staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
set(_elf_files)
foreach(_file IN LISTS _staged)
  if(NOT IS_SYMLINK "${_file}")
    file(READ "${_file}" _magic LIMIT 4 HEX)
    if(_magic STREQUAL "7f454c46")
      list(APPEND _elf_files "${_file}")
    endif()
  endif()
endforeach()
if(NOT _elf_files)
  message(FATAL_ERROR "No program was staged for the package")
endif()

# dpkg-shlibdeps wants a debian/control beside it; keep it out of the staging tree.
set(_work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
file(REMOVE_RECURSE "${_work}")
file(WRITE "${_work}/debian/control" "")
execute_process(
  COMMAND ${_shlibdeps} -O ${_elf_files}
  WORKING_DIRECTORY "${_work}"
  RESULT_VARIABLE _result
  OUTPUT_VARIABLE _output
  ERROR_VARIABLE _errors
  OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${_work}")
if(NOT _result EQUAL 0 OR NOT _output MATCHES "^shlibs:Depends=(.+)$")
  message(FATAL_ERROR "dpkg-shlibdeps failed (${_result}): ${_errors}${_output}")
endif()
if(CPACK_DEBIAN_PACKAGE_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
