# The zip and the installer, made with every build of the Windows programs.
# They carry the 32-bit bridge from the windows-x86 preset's build, made first.
set(LUMICADOR_X86_BUILD "" CACHE PATH "The build of the windows-x86 preset")
if(NOT EXISTS ${LUMICADOR_X86_BUILD}/bin/lumicador-ponte.exe)
    message(FATAL_ERROR "Build the windows-x86 preset first (LUMICADOR_X86_BUILD: ${LUMICADOR_X86_BUILD})")
endif()
# The licence texts that scripts/windows-qt keeps beside the Qt it built, and
# scripts/windows-libpq beside libpq and OpenSSL (none in a build without them).
get_filename_component(qt_prefix "${Qt6_DIR}/../../.." ABSOLUTE)
set(libpq_licenses "")
if(PostgreSQL_LIBRARY_RELEASE)
    get_filename_component(libpq_licenses "${PostgreSQL_LIBRARY_RELEASE}/../../licenses" ABSOLUTE)
endif()
# The terminals' speech engine (scripts/windows-espeak), beside the programs
# in bin/ as it is beside them where they are installed.
set(LUMICADOR_WINDOWS_ESPEAK "$ENV{LUMICADOR_WINDOWS_ESPEAK}" CACHE PATH "The speech engine scripts/windows-espeak built")
if(NOT EXISTS ${LUMICADOR_WINDOWS_ESPEAK}/espeak-ng.exe)
    message(FATAL_ERROR "Build the speech engine first: scripts/windows-espeak (LUMICADOR_WINDOWS_ESPEAK)")
endif()
add_custom_target(speech_engine ALL
    COMMAND ${CMAKE_COMMAND} -E copy ${LUMICADOR_WINDOWS_ESPEAK}/espeak-ng.exe ${CMAKE_BINARY_DIR}/bin/
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${LUMICADOR_WINDOWS_ESPEAK}/espeak-ng-data
            ${CMAKE_BINARY_DIR}/bin/espeak-ng-data
    VERBATIM)
set(LUMICADOR_WINDOWS_SETUP ${CMAKE_BINARY_DIR}/lumicador-${PROJECT_VERSION}-setup.exe)
set(LUMICADOR_WINDOWS_ZIP ${CMAKE_BINARY_DIR}/lumicador-${PROJECT_VERSION}-windows-x64.zip)
add_custom_command(OUTPUT ${LUMICADOR_WINDOWS_SETUP} ${LUMICADOR_WINDOWS_ZIP}
    COMMAND ${PROJECT_SOURCE_DIR}/packaging/windows/pack.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
            ${PROJECT_SOURCE_DIR}/LICENSE ${qt_prefix}/licenses ${CMAKE_BINARY_DIR}/app/lumicador.ico
            "${libpq_licenses}" $<TARGET_FILE:lumicador> $<TARGET_FILE:lumicador-catalogo> $<TARGET_FILE:simulador>
            $<TARGET_FILE:UlmexLpt> ${LUMICADOR_X86_BUILD}/bin/lumicador-ponte.exe $<TARGET_FILE:lumicador-console>
            ${LUMICADOR_WINDOWS_ESPEAK}
    DEPENDS lumicador lumicador-console lumicador-catalogo simulador UlmexLpt ${LUMICADOR_X86_BUILD}/bin/lumicador-ponte.exe
            ${PROJECT_SOURCE_DIR}/packaging/windows/pack.sh ${PROJECT_SOURCE_DIR}/packaging/windows/lumicador.nsi
            ${PROJECT_SOURCE_DIR}/packaging/lumicador.conf ${PROJECT_SOURCE_DIR}/packaging/windows/exemplo-windows.sed
    VERBATIM)
add_custom_target(windows_packages ALL DEPENDS ${LUMICADOR_WINDOWS_SETUP} ${LUMICADOR_WINDOWS_ZIP})
