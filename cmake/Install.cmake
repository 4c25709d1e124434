# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts in place (CMAKE_INSTALL_PREFIX and DESTDIR honoured):
# the editor as zelphoran-connection and the tool as zelphoran, with the desktop's menu
# entry (offered for .syx files, whose type it installs), icons and AppStream metadata, the man pages, the tool's shell completion, and
# the copyright and changelog. Nothing of the tests, benchmarks, tools or demo.
include(GNUInstallDirs)

set(ZELPHORAN_ZSH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions" CACHE STRING
    "Where the zsh completion of the tool goes (a folder of zsh's fpath)")
set(_packaging ${PROJECT_SOURCE_DIR}/packaging)

if(TARGET ZelphoranConnection)
    install(PROGRAMS $<TARGET_FILE:ZelphoranConnection> DESTINATION ${CMAKE_INSTALL_BINDIR}
            RENAME zelphoran-connection)
    # A renamed program is installed as a plain file, which --strip leaves alone.
    if(CMAKE_STRIP)
        install(CODE "
            if(CMAKE_INSTALL_DO_STRIP)
                execute_process(COMMAND \"${CMAKE_STRIP}\"
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zelphoran-connection\")
            endif()")
    endif()
endif()
if(TARGET zelphoran)
    install(TARGETS zelphoran RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${_packaging}/${ZELPHORAN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_packaging}/${ZELPHORAN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The type of .syx files, which the desktop entry offers the editor for.
install(FILES ${_packaging}/${ZELPHORAN_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${ZELPHORAN_APP_ID}.xml)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${_packaging}/zelphoran.1 ${_packaging}/zelphoran-connection.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_packaging}/completion/zelphoran.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zelphoran)
install(FILES ${_packaging}/completion/_zelphoran DESTINATION ${ZELPHORAN_ZSH_COMPLETION_DIR})
install(FILES ${_packaging}/copyright ${_packaging}/changelog
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/zelphoran-connection)
