# Install rules of the game: the two programs, the window module, the assets, the desktop entry
# with its icons, and the documents a Debian package carries. All in the component `game`; the
# Velqor::Tarn library has its own (cmake/VelqorTarnInstall.cmake).
#
# Layout under the prefix (the programs find the assets and the module relative to themselves):
#   bin/blastwater, bin/blastwater-author
#   lib/ARCH/blastwater/blastwater-window.so   (BW_WINDOW_MODULE_INSTALL_DIR)
#   share/blastwater/...                       the assets
#   share/applications/blastwater.desktop, share/icons/hicolor/NxN/apps/blastwater.png
#   share/doc/blastwater/copyright, changelog.gz
if(NOT TARGET blastwater)
  return()
endif()

include(GNUInstallDirs)

set(bw_targets blastwater)
if(TARGET blastwater_author)
  list(APPEND bw_targets blastwater_author)
endif()
install(TARGETS ${bw_targets} RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT game)
if(TARGET bw_window_module)
  install(TARGETS bw_window_module LIBRARY DESTINATION "${BW_WINDOW_MODULE_INSTALL_DIR}" COMPONENT game)
endif()

# Everything the game and the authoring tool read, the replays included (`--replay` plays them).
install(DIRECTORY "${PROJECT_SOURCE_DIR}/assets/" DESTINATION "${CMAKE_INSTALL_DATADIR}/blastwater"
  COMPONENT game)

install(FILES "${PROJECT_SOURCE_DIR}/packaging/blastwater.desktop"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT game)
# Drawn by scripts/make_app_icon.py.
file(GLOB bw_icons "${PROJECT_SOURCE_DIR}/packaging/icons/blastwater-*.png")
foreach(icon IN LISTS bw_icons)
  string(REGEX REPLACE ".*blastwater-([0-9]+)\\.png$" "\\1" size "${icon}")
  install(FILES "${icon}" RENAME blastwater.png
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" COMPONENT game)
endforeach()

# The manual pages, and the documents a Debian package carries (cmake/PackagingDocuments.cmake).
foreach(page blastwater.6 blastwater-author.6)
  if(TARGET blastwater_author OR page STREQUAL "blastwater.6")
    install(FILES "${BW_PACKAGING_OUT}/${page}.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6" COMPONENT game)
  endif()
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/packaging/copyright" "${BW_PACKAGING_OUT}/changelog.gz"
  DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/blastwater" COMPONENT game)
