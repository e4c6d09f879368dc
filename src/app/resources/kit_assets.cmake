# Pictures and fonts of the view kit, compiled into the resources under
# ":/orlix/". The icons and images are ours (resources/assets); the fonts and
# flags come from the npm packages that scripts/setup installs into
# assets/node_modules from the committed lock file, each with its licence.
set(_npm ${CMAKE_SOURCE_DIR}/assets/node_modules)

# resource alias => npm file
set(_npm_files
  "fonts/Montserrat-Regular.ttf=@expo-google-fonts/montserrat/400Regular/Montserrat_400Regular.ttf"
  "fonts/Montserrat-Medium.ttf=@expo-google-fonts/montserrat/500Medium/Montserrat_500Medium.ttf"
  "fonts/Montserrat-SemiBold.ttf=@expo-google-fonts/montserrat/600SemiBold/Montserrat_600SemiBold.ttf"
  "fonts/Montserrat-Bold.ttf=@expo-google-fonts/montserrat/700Bold/Montserrat_700Bold.ttf"
  "fonts/Montserrat-LICENSE.txt=@expo-google-fonts/montserrat/LICENSE_FONT"
  "fonts/SourceSansPro-Regular.ttf=source-sans-pro/TTF/SourceSansPro-Regular.ttf"
  "fonts/SourceSansPro-LICENSE.md=source-sans-pro/LICENSE.md"
  "fonts/NotoSansMath-LICENSE.txt=@expo-google-fonts/noto-sans-math/LICENSE_FONT"
  "flags/LICENSE.md=circle-flags/LICENSE.md")
set(_flag_codes
  ac ad ae af ag ai al am ao ar as at au aw ax az ba bb bd be bf bg bh bi bj bl bm bn bo bq br bs bt bw by bz ca
  cc cd cf cg ch ci ck cl cm cn co cr cu cv cw cx cy cz de dj dk dm do dz ec ee eg eh er es et fi fj fk fm fo fr
  ga gb gd ge gf gg gh gi gl gm gn gp gq gr gt gu gw gy hk hn hr ht hu id ie il im in io iq ir is it je jm jo jp
  ke kg kh ki km kn kp kr kw ky kz la lb lc li lk lr ls lt lu lv ly ma mc md me mf mg mh mk ml mm mn mo mp mq mr
  ms mt mu mv mw mx my mz na nc ne nf ng ni nl no np nr nu nz om pa pe pf pg ph pk pl pm pr ps pt pw py qa re ro
  rs ru rw sa sb sc sd se sg sh si sj sk sl sm sn so sr ss st sv sx sy sz ta tc td tg th tj tk tl tm tn to tr tt
  tv tw tz ua ug us uy uz va vc ve vg vi vn vu wf ws xk xx ye yt za zm zw)
foreach(_code IN LISTS _flag_codes)
  list(APPEND _npm_files "flags/${_code}.svg=circle-flags/flags/${_code}.svg")
endforeach()

set(_missing)
set(_npm_sources)
set(_font_sources)
foreach(_entry IN LISTS _npm_files)
  string(REPLACE "=" ";" _pair "${_entry}")
  list(GET _pair 0 _alias)
  list(GET _pair 1 _relative)
  set(_file ${_npm}/${_relative})
  if(NOT EXISTS ${_file})
    list(APPEND _missing ${_relative})
  endif()
  set_source_files_properties(${_file} PROPERTIES QT_RESOURCE_ALIAS ${_alias})
  if(_alias MATCHES "\\.ttf$")
    list(APPEND _font_sources ${_file})
  else()
    list(APPEND _npm_sources ${_file})
  endif()
endforeach()
if(_missing)
  list(LENGTH _missing _count)
  list(GET _missing 0 _first)
  message(FATAL_ERROR
    "The fonts and flags of the views are not installed: ${_count} files are missing from "
    "${_npm} (the first is ${_first}). Run scripts/setup, or `npm ci` in ${CMAKE_SOURCE_DIR}/assets.")
endif()
# Their licences travel with the installed program too (packaging/).
foreach(_entry IN LISTS _npm_files)
  if(_entry MATCHES "^([^=]*LICENSE[^=]*)=(.*)$")
    set_property(GLOBAL APPEND PROPERTY ORLIX_BUNDLED_LICENCES "${CMAKE_MATCH_1}=${_npm}/${CMAKE_MATCH_2}")
  endif()
endforeach()
# A new lock file means new packages: configure again to check them.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/package-lock.json)

file(GLOB_RECURSE _own_assets CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_LIST_DIR}
  ${CMAKE_CURRENT_LIST_DIR}/assets/*.svg ${CMAKE_CURRENT_LIST_DIR}/assets/*.png)
list(TRANSFORM _own_assets PREPEND ${CMAKE_CURRENT_LIST_DIR}/)

qt_add_resources(orlix_app_logic "orlix_kit_pictures"
  PREFIX "/orlix"
  BASE ${CMAKE_CURRENT_LIST_DIR}
  FILES ${_own_assets})
qt_add_resources(orlix_app_logic "orlix_kit_npm"
  PREFIX "/orlix"
  FILES ${_npm_sources})
# The fonts are stored uncompressed: the font database and FreeType then read
# them where the library is mapped instead of each keeping a copy on the heap.
qt_add_resources(orlix_app_logic "orlix_kit_fonts"
  PREFIX "/orlix"
  OPTIONS --no-compress
  FILES ${_font_sources})

# Password fields mask with one glyph (U+2981) of Noto Sans Math, a 1 MB font:
# only that glyph is compiled in, cut out at build time by pyftsubset
# (Debian's fonttools).
find_program(ORLIX_PYFTSUBSET pyftsubset)
if(NOT ORLIX_PYFTSUBSET)
  message(FATAL_ERROR "pyftsubset is missing: install the Debian package fonttools (scripts/setup does).")
endif()
set(_mask_source ${_npm}/@expo-google-fonts/noto-sans-math/400Regular/NotoSansMath_400Regular.ttf)
set(_mask_font ${CMAKE_CURRENT_BINARY_DIR}/kit_fonts/NotoSansMath-Mask.ttf)
if(NOT EXISTS ${_mask_source})
  message(FATAL_ERROR "${_mask_source} is missing: run scripts/setup, or `npm ci` in ${CMAKE_SOURCE_DIR}/assets.")
endif()
add_custom_command(
  OUTPUT ${_mask_font}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/kit_fonts
  COMMAND ${ORLIX_PYFTSUBSET} ${_mask_source} --unicodes=U+2981 --layout-features= --no-hinting
          --output-file=${_mask_font}
  DEPENDS ${_mask_source}
  COMMENT "Cutting the password mask glyph out of Noto Sans Math"
  VERBATIM)
set_source_files_properties(${_mask_font} PROPERTIES GENERATED TRUE QT_RESOURCE_ALIAS fonts/NotoSansMath-Mask.ttf)
qt_add_resources(orlix_app_logic "orlix_kit_mask_font"
  PREFIX "/orlix"
  OPTIONS --no-compress
  FILES ${_mask_font})

# The still splash shows the logo before anything else is loaded: as raw
# pixels at the size it is shown, stored uncompressed, it needs neither an
# image decoder (whose plugins are loaded on first use) nor a copy.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_logo_source ${CMAKE_CURRENT_LIST_DIR}/assets/desktop_images/logo_element.png)
set(_still_logo ${CMAKE_CURRENT_BINARY_DIR}/still_splash/logo_128.argb32)
add_custom_command(
  OUTPUT ${_still_logo}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/still_splash
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/png_to_argb32.py ${_logo_source} ${_still_logo} 128 128
  DEPENDS ${_logo_source} ${CMAKE_SOURCE_DIR}/cmake/png_to_argb32.py
  COMMENT "Halving the logo into raw pixels for the still splash"
  VERBATIM)
set_source_files_properties(${_still_logo} PROPERTIES GENERATED TRUE QT_RESOURCE_ALIAS still_splash/logo_128.argb32)
qt_add_resources(orlix_app_logic "orlix_still_splash"
  PREFIX "/orlix"
  OPTIONS --no-compress
  FILES ${_still_logo})
