# CPack script, run on the staged files before the Debian packages are made: Debian keeps the
# programs of games (the game and its authoring tool) in /usr/games, while `cmake --install` puts the game in PREFIX/bin. Both are
# one folder below the prefix, so the paths the game finds its assets and its window module by
# (../share/blastwater, ../lib/...) hold in either place.
set(staged "${CPACK_TEMPORARY_DIRECTORY}/game${CPACK_PACKAGING_INSTALL_PREFIX}")
foreach(program blastwater blastwater-author)
  if(EXISTS "${staged}/bin/${program}")
    file(MAKE_DIRECTORY "${staged}/games")
    file(RENAME "${staged}/bin/${program}" "${staged}/games/${program}")
  endif()
endforeach()
file(GLOB left "${staged}/bin/*")
if(NOT left)
  file(REMOVE_RECURSE "${staged}/bin")
endif()
