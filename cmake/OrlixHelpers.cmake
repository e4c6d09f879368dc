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
