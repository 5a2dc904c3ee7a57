# The game's sound as it comes out: a scripted win played in a window at its frame rate, with
# OpenAL Soft's file-writing backend chosen by a configuration file of the test's own, then
# measured with sox: silent before the first tap, loud around the blasts, and never past -1 dBFS
# (so no sample clips), however many blasts stack up.
#   cmake -DPROGRAM=... -DREPLAY=...stage11.replay -DWORK=folder -DSOX=sox [-DLOUD=0.45] -P run_audio_test.cmake
# LOUD is the least peak around the blasts.
foreach(required PROGRAM REPLAY WORK SOX)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "run_audio_test.cmake needs -D${required}=...")
  endif()
endforeach()
if(NOT DEFINED LOUD)
  set(LOUD 0.45)
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")
set(wav "${WORK}/sound.wav")
file(WRITE "${WORK}/alsoft.conf" "[general]\ndrivers = wave\n\n[wave]\nfile = ${wav}\n")

# The replay's stage, taps and frame rate.
file(READ "${REPLAY}" replay)
string(JSON stage GET "${replay}" stage)
string(JSON fps GET "${replay}" fps)
# A whole number of frames per second (the replay writes 60.0).
string(REGEX REPLACE "\\..*$" "" fps "${fps}")
string(JSON frames GET "${replay}" frames)
string(JSON seed GET "${replay}" seed)
string(JSON tap_count LENGTH "${replay}" taps)
file(WRITE "${WORK}/data/settings.json" "{\"level\": ${stage}}\n")
set(taps "")
math(EXPR last "${tap_count} - 1")
foreach(i RANGE ${last})
  string(JSON frame GET "${replay}" taps ${i} frame)
  string(JSON x GET "${replay}" taps ${i} x)
  string(JSON y GET "${replay}" taps ${i} y)
  list(APPEND taps --tap "${frame}:${x},${y}")
  if(i EQUAL 0)
    set(first_tap ${frame})
  endif()
endforeach()
# Half a second past the recorded result is enough to hear the win.
math(EXPR run_frames "${frames} + 30")

execute_process(
  COMMAND "${CMAKE_COMMAND}" -E env "ALSOFT_CONF=${WORK}/alsoft.conf" "ALSOFT_DRIVERS=wave"
          "${PROGRAM}" --frames ${run_frames} --fps ${fps} --realtime --seed ${seed} --data-dir "${WORK}/data" ${taps}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the game exited with ${status}:\n${out}${err}")
endif()
if(NOT out MATCHES "\\[info\\] Sound: ")
  message(FATAL_ERROR "the game did not play through OpenAL:\n${out}${err}")
endif()
if(NOT out MATCHES "Complete|Started\\. Level" OR NOT EXISTS "${wav}")
  message(FATAL_ERROR "no sound was written to ${wav}")
endif()

# sox's "stat" of a stretch of the file: sets <prefix>_max and <prefix>_rms (0..1).
function(measure prefix start length)
  execute_process(COMMAND "${SOX}" "${wav}" -n trim ${start} ${length} stat
    RESULT_VARIABLE status ERROR_VARIABLE report OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "sox could not measure ${wav} from ${start} s: ${report}")
  endif()
  string(REGEX MATCH "Maximum amplitude: +([0-9.]+)" found "${report}")
  set(peak ${CMAKE_MATCH_1})
  string(REGEX MATCH "RMS +amplitude: +([0-9.]+)" found "${report}")
  set(rms ${CMAKE_MATCH_1})
  set(${prefix}_max ${peak} PARENT_SCOPE)
  set(${prefix}_rms ${rms} PARENT_SCOPE)
  message("  ${prefix}: from ${start} s for ${length} s: peak ${peak}, RMS ${rms}")
endfunction()

# Seconds written as sox reads them, from milliseconds.
function(seconds out ms)
  math(EXPR whole "${ms} / 1000")
  math(EXPR part "${ms} % 1000 + 1000")
  string(SUBSTRING "${part}" 1 3 part)
  set(${out} "${whole}.${part}" PARENT_SCOPE)
endfunction()

# Frame F starts about (F - 1) / fps seconds after the device opened (it opens just before the first
# frame); the windows leave a tenth of a second for that. The blasts' window starts after the tap's
# own click and the charge's thud.
math(EXPR tap_ms "(${first_tap} - 1) * 1000 / ${fps}")
math(EXPR quiet_ms "${tap_ms} - 100")
math(EXPR loud_ms "${tap_ms} + 300")
seconds(quiet_s ${quiet_ms})
seconds(loud_s ${loud_ms})
measure(before 0 ${quiet_s})
# On a busy machine the frames may fall behind the device's clock, and the blasts come later in
# the file than their frames say: the loudest 1.7 s from the tap's own time on is the one judged.
execute_process(COMMAND "${SOX}" --i -D "${wav}" OUTPUT_VARIABLE duration OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "\\..*$" "" duration_s "${duration}")
math(EXPR last_ms "${duration_s} * 1000 - 1700")
if(last_ms LESS loud_ms)
  set(last_ms ${loud_ms})
endif()
set(blasts_max 0)
set(blasts_rms 0)
foreach(start_ms RANGE ${loud_ms} ${last_ms} 250)
  seconds(start_s ${start_ms})
  measure(window ${start_s} 1.7)
  if(window_rms GREATER blasts_rms)
    set(blasts_max ${window_max})
    set(blasts_rms ${window_rms})
    set(blasts_at ${start_s})
  endif()
endforeach()
message("  blasts: the loudest 1.7 s from ${blasts_at} s: peak ${blasts_max}, RMS ${blasts_rms}")
measure(whole 0 -0)
message("  (the first tap at frame ${first_tap}, ${tap_ms} ms)")
if(NOT before_max LESS 0.02)
  message(FATAL_ERROR "before the first tap the sound should be silent, its peak is ${before_max}")
endif()
if(NOT blasts_max GREATER ${LOUD} OR NOT blasts_rms GREATER 0.04)
  message(FATAL_ERROR "around the blasts the sound should be loud, its peak is ${blasts_max}, RMS ${blasts_rms}")
endif()
# -1 dBFS: the loudest the mix may get, well clear of a clipped sample (1.0).
if(NOT whole_max LESS 0.891)
  message(FATAL_ERROR "the mix passes -1 dBFS: its peak is ${whole_max} (1.0 is a clipped sample)")
endif()
file(REMOVE_RECURSE "${WORK}")
