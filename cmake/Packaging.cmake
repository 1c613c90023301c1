# Two Debian packages: the program, and the stand-in driver with the simulator.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumicador)
set(CPACK_PACKAGE_VENDOR "Lumicador")
set(LUMICADOR_MAINTAINER "Equipe Lumicador <equipe@lumicador.com.br>" CACHE STRING
    "Maintainer of the Debian packages, as \"Name <address>\"")
set(CPACK_PACKAGE_CONTACT "${LUMICADOR_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL lumicador simulador)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Run-time dependencies as dpkg-shlibdeps reads them off the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Stripped binaries, their debug symbols in -dbgsym packages beside them (found
# by build id under /usr/lib/debug). CPack strips what it splits off; stripping
# beforehand would leave nothing to split.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/mend-dbgsym.cmake)

set(CPACK_DEBIAN_LUMICADOR_PACKAGE_NAME lumicador)
# In Portuguese for the stores, then in English. (A translated Description-pt_BR
# is read by apt only from a repository's translation files, never from a .deb
# installed by hand, so both go in the one description.)
set(CPACK_COMPONENT_LUMICADOR_DESCRIPTION
    "terminais de consulta de preço / price-checker terminal service\nAtende até dois terminais de consulta de preço pelo driver UlmexLpt:\nmensagens de espera, leitura do código do produto e exibição da\ndescrição e do preço, vindos de um catálogo opcional (lumicador-catalogo).\n.\nDrives up to two price-checker terminals through the UlmexLpt\nterminal port driver: idle messages, product code input and display,\nwith prices from an optional product catalogue (lumicador-catalogo).")
set(CPACK_DEBIAN_LUMICADOR_PACKAGE_SUGGESTS lumicador-simulador)
# Qt's SVG support (for the window icon) is a plugin, loaded at run time: no
# binary links it. SQLite and libpq are linked, and found by shlibdeps.
# adduser: the package makes the group that shares /var/lib/lumicador.
# espeak-ng: the terminals' voice (voz = sim), run as a program of its own.
set(CPACK_DEBIAN_LUMICADOR_PACKAGE_DEPENDS "adduser, libqt6svg6, qt6-translations-l10n, espeak-ng")
# The group and the shared folder's owner and mode; the example settings in
# /etc kept as a conffile.
set(CPACK_DEBIAN_LUMICADOR_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/postrm
    ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_SIMULADOR_PACKAGE_NAME lumicador-simulador)
set(CPACK_DEBIAN_SIMULADOR_PACKAGE_DEPENDS "libqt6svg6, qt6-translations-l10n")
set(CPACK_COMPONENT_SIMULADOR_DESCRIPTION
    "terminais simulados para o Lumicador / simulated terminals for Lumicador\nUm driver UlmexLpt substituto e um programa que simula dois terminais\nde consulta de preço, para o Lumicador funcionar sem o equipamento.\n.\nA stand-in UlmexLpt driver and a program that simulates two\nprice-checker terminals, so Lumicador runs without hardware.")

# What Debian wants of every package: its copyright, its changelog and a
# manual page for each program, compressed as dpkg expects.
find_program(GZIP gzip REQUIRED)
function(lumicador_gzipped source output)
    add_custom_command(OUTPUT ${output}
        COMMAND ${GZIP} -9nc ${source} > ${output}
        DEPENDS ${source} VERBATIM)
endfunction()

set(doc_targets)
foreach(component lumicador simulador)
    string(TOUPPER ${component} COMPONENT)
    set(package ${CPACK_DEBIAN_${COMPONENT}_PACKAGE_NAME})
    set(PACKAGE ${package})
    set(VERSION ${PROJECT_VERSION})
    set(MAINTAINER ${LUMICADOR_MAINTAINER})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/${package}/changelog @ONLY)
    lumicador_gzipped(${CMAKE_BINARY_DIR}/packaging/${package}/changelog ${CMAKE_BINARY_DIR}/packaging/${package}/changelog.gz)
    list(APPEND doc_targets ${CMAKE_BINARY_DIR}/packaging/${package}/changelog.gz)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/${package}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
foreach(page lumicador:lumicador lumicador-catalogo:lumicador lumicador-simulador:simulador)
    string(REPLACE ":" ";" parts ${page})
    list(GET parts 0 name)
    list(GET parts 1 component)
    lumicador_gzipped(${PROJECT_SOURCE_DIR}/packaging/man/${name}.1 ${CMAKE_BINARY_DIR}/packaging/man/${name}.1.gz)
    list(APPEND doc_targets ${CMAKE_BINARY_DIR}/packaging/man/${name}.1.gz)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/man/${name}.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
endforeach()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/man)
add_custom_target(package_documents ALL DEPENDS ${doc_targets})

include(CPack)
