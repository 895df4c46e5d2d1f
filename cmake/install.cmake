# The installed layout: the program with its help and default picture in
# <prefix>/lib/cantorix/ (it finds them beside itself), a link in <prefix>/bin/,
# what the desktop needs to list it, show its icon and open .ply files with
# it: the desktop entry, hicolor icons, the MIME package and the AppStream
# metainfo; and its manual page.

include(GNUInstallDirs)

set(CANTORIX_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/cantorix)
# Debian's multiarch libdir would put the program under lib/<triplet>/; the
# layout keeps it in lib/cantorix/.
if(CANTORIX_PROGRAM_DIR MATCHES "^lib/[^/]+-linux-gnu[^/]*/cantorix$")
  set(CANTORIX_PROGRAM_DIR lib/cantorix)
endif()

install(TARGETS cantorix RUNTIME DESTINATION ${CANTORIX_PROGRAM_DIR})
# The modules the program loads from its own folder the first time it needs
# them (on_demand_module.h).
foreach(module IN ITEMS cantorix_sound cantorix_pulse cantorix_alsa cantorix_print)
  if(TARGET ${module})
    install(TARGETS ${module} LIBRARY DESTINATION ${CANTORIX_PROGRAM_DIR})
  endif()
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/Help/ DESTINATION ${CANTORIX_PROGRAM_DIR}/Help)
install(FILES ${PROJECT_SOURCE_DIR}/data/background.jpg DESTINATION ${CANTORIX_PROGRAM_DIR})

# bin/cantorix -> ../lib/cantorix/cantorix, relative so the tree can move.
file(RELATIVE_PATH CANTORIX_LINK_TARGET /${CMAKE_INSTALL_BINDIR} /${CANTORIX_PROGRAM_DIR}/cantorix)
install(CODE "
  set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${bindir}\")
  file(CREATE_LINK \"${CANTORIX_LINK_TARGET}\" \"\${bindir}/cantorix\" SYMBOLIC)
  message(STATUS \"Installing: \${bindir}/cantorix -> ${CANTORIX_LINK_TARGET}\")
")

install(FILES ${PROJECT_SOURCE_DIR}/data/cantorix.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/data/cantorix-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME cantorix.xml)
install(FILES ${PROJECT_SOURCE_DIR}/data/example.quillmont.cantorix.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CANTORIX_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/data/icons/cantorix.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The manual page carries the project's version.
configure_file(${PROJECT_SOURCE_DIR}/data/cantorix.1.in ${CMAKE_BINARY_DIR}/cantorix.1 @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/cantorix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
