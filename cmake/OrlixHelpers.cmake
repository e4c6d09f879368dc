# Each layer is seen through an include root of its own that holds only the
# layer (a link <build>/include/<target>/<folder> to the source folder), so a
# target sees the headers of the layers it links and of no other. Includes keep
# their full form ("shared/log/log.h", "platform/api/keychain.h"). What CMake
# cannot separate (src/app's wiring may include src/data, the rest of src/app
# may not) the layer rules test checks; docs/ARCHITECTURE.md has the rules.
function(orlix_include_root target visibility folder included_as)
  set(_root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(_parent ${_root}/${included_as} DIRECTORY)
  file(MAKE_DIRECTORY ${_parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${_root}/${included_as} SYMBOLIC)
  target_include_directories(${target} ${visibility} ${_root})
endfunction()

# Every folder of a layer is one idea; the layer's library takes all of them, so
# adding a file needs no edit here.
function(orlix_layer_library name dir)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  add_library(${name} STATIC ${_sources})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR}/src ${dir})
  orlix_include_root(${name} PUBLIC src/${_folder} ${_folder})
endfunction()

# The compiler's half of Debian's hardening=+all for the code of the folder
# that calls it: a canary on every frame with a buffer, stack-clash probes,
# the checked forms of libc's copy functions where the size is known (they
# need the optimiser, so not in a debug build) and, on x86, control-flow
# protection, which newer Debian releases add. Called by each folder whose
# code ships in the package (the package test checks every one of them).
function(orlix_hardening)
  if(NOT ORLIX_HARDENING)
    return()
  endif()
  add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security
                      "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
    add_compile_options(-fcf-protection)
  endif()
endfunction()
