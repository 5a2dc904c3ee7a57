cmake_minimum_required(VERSION 3.25)
# Helpers of the cmake -P scripts beside this file.
#   bw_require(VAR...)                      each -DVAR=... must be given
#   bw_run(STEP [EXPECT_OUTPUT REGEX...] [FORBID REGEX] [IN FOLDER] [ENV K=V...] COMMAND ...)
#       runs a command, fails with STEP when it exits non-zero, when its output (standard output,
#       then standard error) lacks one of EXPECT_OUTPUT or holds FORBID; sets bw_output in the
#       caller.
function(bw_require)
  foreach(variable IN LISTS ARGN)
    if(NOT DEFINED ${variable} OR "${${variable}}" STREQUAL "")
      message(FATAL_ERROR "${CMAKE_SCRIPT_MODE_FILE} needs -D${variable}=...")
    endif()
  endforeach()
endfunction()

function(bw_run step)
  cmake_parse_arguments(R "" "FORBID;IN" "EXPECT_OUTPUT;ENV;COMMAND" ${ARGN})
  set(folder "")
  if(R_IN)
    set(folder WORKING_DIRECTORY "${R_IN}")
  endif()
  set(command ${R_COMMAND})
  if(R_ENV)
    set(command "${CMAKE_COMMAND}" -E env ${R_ENV} ${R_COMMAND})
  endif()
  execute_process(COMMAND ${command} ${folder} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(JOIN " " shown ${R_COMMAND})
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${step}: `${shown}` exited with ${status}\n${out}${err}")
  endif()
  foreach(expected IN LISTS R_EXPECT_OUTPUT)
    if(NOT "${out}${err}" MATCHES "${expected}")
      message(FATAL_ERROR "${step}: `${shown}` printed no \"${expected}\"\n${out}${err}")
    endif()
  endforeach()
  if(R_FORBID AND "${out}${err}" MATCHES "${R_FORBID}")
    message(FATAL_ERROR "${step}: `${shown}` printed \"${CMAKE_MATCH_0}\"")
  endif()
  message(STATUS "${step}: ok")
  set(bw_output "${out}${err}" PARENT_SCOPE)
endfunction()

# The game installed under ROOT (with programs in ROOT/BIN) plays and checks its assets from
# FOLDER, a folder that has nothing to do with it: headless without loading a window, audio or
# OpenGL library; in a (hidden) window through the window module in its installed place; its
# authoring tool finds the installed assets and finds no problem in them.
function(bw_check_installed_game root bin folder data)
  set(program "${root}/${bin}/blastwater")
  bw_run("The game says its version" EXPECT_OUTPUT "^blastwater ${VERSION}\n$"
    COMMAND "${program}" --version)
  bw_run("The authoring tool says its version" EXPECT_OUTPUT "^blastwater-author ${VERSION}\n$"
    COMMAND "${root}/${bin}/blastwater-author" --version)
  # The loader names every library it maps.
  bw_run("The game plays headless from an unrelated folder" IN "${folder}"
    EXPECT_OUTPUT "Started\\. Level 1.*Ran 60 frames"
    FORBID "lib(SDL2|GL|EGL|GLX|epoxy|asound|pulse|openal|X11|wayland)[^ ]*\\.so|blastwater-window"
    ENV LD_DEBUG=libs
    COMMAND "${program}" --headless --frames 60 --data-dir "${data}")
  bw_run("The game opens its window with the installed window module" IN "${folder}"
    EXPECT_OUTPUT "Ran 5 frames" "file=${root}/lib/[^ ]*blastwater/blastwater-window\\.so"
    ENV LD_DEBUG=files
    COMMAND "${program}" --frames 5 --data-dir "${data}")
  bw_run("The authoring tool finds no problem in the installed assets" IN "${folder}"
    EXPECT_OUTPUT "no problems in ${root}/share/blastwater\n"
    COMMAND "${root}/${bin}/blastwater-author" validate)
endfunction()

# The desktop entry under ROOT starts the game by name and shows the game's icon, which is there
# in every size of the icon theme, each PNG as large as its folder says.
function(bw_check_desktop_entry root)
  set(entry "${root}/share/applications/blastwater.desktop")
  file(STRINGS "${entry}" lines)
  foreach(line "Type=Application" "Exec=blastwater" "Icon=blastwater" "Categories=Game;LogicGame;")
    if(NOT line IN_LIST lines)
      message(FATAL_ERROR "${entry} has no line ${line}")
    endif()
  endforeach()
  find_program(validate desktop-file-validate)
  if(validate)
    bw_run("The desktop entry is valid" COMMAND "${validate}" "${entry}")
  endif()
  foreach(size 16 22 24 32 48 64 128 256 512)
    set(icon "${root}/share/icons/hicolor/${size}x${size}/apps/blastwater.png")
    if(NOT EXISTS "${icon}")
      message(FATAL_ERROR "no icon ${icon}")
    endif()
    # The PNG signature, then the header chunk with width and height, 4 bytes each.
    file(READ "${icon}" header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 32 8 width)
    string(SUBSTRING "${header}" 40 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT header MATCHES "^89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
      message(FATAL_ERROR "${icon} is not a ${size}x${size} PNG (${width}x${height})")
    endif()
  endforeach()
  message(STATUS "The desktop entry and its icons: ok")
endfunction()
