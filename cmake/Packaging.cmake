# Two Debian packages: the program, and the stand-in driver with the simulator.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumicador)
set(CPACK_PACKAGE_VENDOR "Lumicador")
set(CPACK_PACKAGE_CONTACT "Equipe Lumicador <lumicador@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL lumicador simulador)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# Run-time dependencies as dpkg-shlibdeps reads them off the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_LUMICADOR_PACKAGE_NAME lumicador)
set(CPACK_COMPONENT_LUMICADOR_DESCRIPTION
    "Price-checker terminal service\n Drives up to two price-checker terminals through the UlmexLpt\n terminal port driver: idle messages, product code input and display,\n with prices from an optional product catalogue (lumicador-catalogo).")
set(CPACK_DEBIAN_LUMICADOR_PACKAGE_SUGGESTS lumicador-simulador)
# Qt's SQLite driver is a plugin, loaded at run time: no binary links it.
set(CPACK_DEBIAN_LUMICADOR_PACKAGE_DEPENDS "libqt6sql6-sqlite, qt6-translations-l10n")
set(CPACK_DEBIAN_LUMICADOR_PACKAGE_RECOMMENDS libqt6sql6-psql) # a catalogue on a PostgreSQL server

set(CPACK_DEBIAN_SIMULADOR_PACKAGE_NAME lumicador-simulador)
set(CPACK_COMPONENT_SIMULADOR_DESCRIPTION
    "Simulated terminals for Lumicador\n A stand-in UlmexLpt driver and a program that simulates two\n price-checker terminals, so Lumicador runs without hardware.")

include(CPack)
