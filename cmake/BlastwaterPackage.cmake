# Debian packages with CPack (`make package`): `blastwater`, the game with its authoring tool, and
# `libvelqor-tarn-dev`, the Velqor::Tarn library for other projects. The game's dependencies are
# the Debian packages of the shared libraries it links, found by dpkg-shlibdeps.
if(NOT TARGET blastwater)
  return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME blastwater)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Blastwater maintainers")
set(CPACK_PACKAGE_CONTACT "${BW_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BW_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/packages")

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
if(TARGET velqor_tarn)
  list(APPEND CPACK_COMPONENTS_ALL tarn_dev)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_GAME_PACKAGE_NAME blastwater)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_DESCRIPTION "physics puzzle game: blow the stage into the water
Each stage is a tower of objects standing over water. Place your few charges
on them; each one shakes for a short fuse, then explodes and pushes everything
in range. Clear everything that must go without dropping anything that must
stay, before the clock runs out.
.
The package holds the game, its authoring tool blastwater-author and the
game's stages, objects and pictures.")

set(CPACK_DEBIAN_TARN_DEV_PACKAGE_NAME libvelqor-tarn-dev)
set(CPACK_DEBIAN_TARN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_TARN_DEV_DESCRIPTION "cooperative coroutines and asynchronous monads for C++20
Velqor::Tarn runs game logic and other step-by-step work as cooperative
coroutines on executors that the program resumes once per frame: blocks
written as C++20 coroutine functions, joins, timed joins and deferred
clean-up. Its monads compose asynchronous operations: sequencing, recovery,
loops, work on other threads, and all-of, wait-all and first-completed
combinators.
.
The package holds the headers, the static library, the CMake package
(find_package(VelqorTarn)) and the pkg-config file (velqor-tarn).")

# The packages install what the build already made: packaging builds nothing again.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_PRE_BUILD_SCRIPTS "${PROJECT_SOURCE_DIR}/cmake/DebianGamesFolder.cmake")
include(CPack)
