# The game program's bot, recording and replay modes, run on the shipped assets.
if(TARGET blastwater)
  set(run_program ${PROJECT_SOURCE_DIR}/tests/game/run_program.cmake)
  set(play_data ${CMAKE_CURRENT_BINARY_DIR}/blastwater-play)
  file(MAKE_DIRECTORY ${play_data})
  file(WRITE ${play_data}/broken.json "{\"seed\": 1}")
  file(WRITE ${play_data}/misspelt.json
    "{\"seed\": 1, \"stage\": 0, \"frames\": 10, \"clicks\": [{\"frame\": 3, \"button\": \"RestratButton\"}]}")
  function(bw_play_test name status output)
    add_test(NAME ${name}
      COMMAND ${CMAKE_COMMAND} -DEXPECTED_STATUS=${status} "-DEXPECTED_OUTPUT=${output}" -P ${run_program}
              -- $<TARGET_FILE:blastwater> ${ARGN})
    set_tests_properties(${name} PROPERTIES LABELS app)
  endfunction()
  # The whole list takes the bot minutes (make difficulty); here it plays the first stage, briefly.
  bw_play_test(BlastwaterProgram.AutoplayWinsTheFirstStageAndPrintsItsRow 0
    "\\| stage \\| name .*\\| 1 \\| First Splash \\| 1 \\| [0-9]+ \\| [0-9]+ \\| yes \\| yes \\| [1-9] \\| 0 \\| [0-9]+/4 \\|"
    --headless --autoplay --stage 1 --random-runs 4 --assets ${PROJECT_SOURCE_DIR}/assets --record ${play_data}/autoplay)
  bw_play_test(BlastwaterProgram.AutoplayRefusesAStageOutsideTheList 2 "--stage 99 is not a stage of the list"
    --headless --autoplay --stage 99 --random-runs 0 --assets ${PROJECT_SOURCE_DIR}/assets)
  bw_play_test(BlastwaterProgram.AutoplayTableIsOfEveryStage 2 "--(stage|table) excludes --(stage|table)"
    --headless --autoplay --stage 1 --table ${play_data}/table.md --assets ${PROJECT_SOURCE_DIR}/assets)
  bw_play_test(BlastwaterProgram.AutoplayFlagsNeedAutoplay 2 "--random-runs requires --autoplay"
    --headless --frames 5 --random-runs 3 --assets ${PROJECT_SOURCE_DIR}/assets)
  bw_play_test(BlastwaterProgram.ReplaysAShippedWinningRun 0 "Win after"
    --headless --replay ${PROJECT_SOURCE_DIR}/assets/replays/stage01.replay --assets ${PROJECT_SOURCE_DIR}/assets)
  bw_play_test(BlastwaterProgram.RecordsAScriptedRun 0 "Ran 240 frames"
    --headless --frames 240 --seed 3 --data-dir ${play_data}/data --assets ${PROJECT_SOURCE_DIR}/assets
    --tap 30:360,700 --tap 40:@Base --record ${play_data}/recorded.json)
  set_tests_properties(BlastwaterProgram.RecordsAScriptedRun PROPERTIES FIXTURES_SETUP recorded_run)
  bw_play_test(BlastwaterProgram.ReplaysARecordedRunToItsOutcome 0 "stage 1 .* after 240 frames"
    --headless --replay ${play_data}/recorded.json --assets ${PROJECT_SOURCE_DIR}/assets)
  set_tests_properties(BlastwaterProgram.ReplaysARecordedRunToItsOutcome PROPERTIES FIXTURES_REQUIRED recorded_run)
  bw_play_test(BlastwaterProgram.RefusesAReplayWhoseClickNamesNoObject 2 "no object named RestratButton"
    --headless --replay ${play_data}/misspelt.json --assets ${PROJECT_SOURCE_DIR}/assets)
  bw_play_test(BlastwaterProgram.RefusesABrokenReplay 2 "not a replay"
    --headless --replay ${play_data}/broken.json --assets ${PROJECT_SOURCE_DIR}/assets)
  bw_play_test(BlastwaterProgram.ReplaysHeadlessWithoutBeingTold 0 "Win after"
    --replay ${PROJECT_SOURCE_DIR}/assets/replays/stage01.replay --assets ${PROJECT_SOURCE_DIR}/assets)

  # Bad inputs fed to the programs, and the game killed while it saves.
  find_package(nlohmann_json REQUIRED)
  find_package(fmt REQUIRED)
  bw_add_test(FOLDER app NAME blastwater_program_tests
    SOURCES bad_input_tests.cpp crash_safety_tests.cpp program_run.cpp LIBS nlohmann_json::nlohmann_json fmt::fmt)
  add_dependencies(blastwater_program_tests blastwater)
  target_compile_definitions(blastwater_program_tests PRIVATE
    BW_GAME_PROGRAM="$<TARGET_FILE:blastwater>" BW_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(TARGET blastwater_author)
    add_dependencies(blastwater_program_tests blastwater_author)
    target_compile_definitions(blastwater_program_tests PRIVATE BW_AUTHOR_PROGRAM="$<TARGET_FILE:blastwater_author>")
  endif()
endif()
