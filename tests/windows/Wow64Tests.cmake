# The 32-bit path as stores have it: the 64-bit program beside a 32-bit
# driver library starts the 32-bit bridge, run as 32-bit Windows code by the
# Wine of LUMICADOR_WOW64_ROOT (scripts/wow64-root), in a prefix of its own.
# Every entry that runs 32-bit code has "wow64" in its name.
set(wow64_state ${CMAKE_CURRENT_BINARY_DIR}/wow64-state.env)
add_test(NAME wow64_prefix_start
    COMMAND ${wine_setup} start-wow64 ${LUMICADOR_WOW64_ROOT} ${wow64_state} ${CMAKE_BINARY_DIR} ${LUMICADOR_X86_BUILD})
add_test(NAME wow64_prefix_remove COMMAND ${wine_setup} remove ${wow64_state})
set_tests_properties(wow64_prefix_start PROPERTIES FIXTURES_SETUP wow64)
set_tests_properties(wow64_prefix_remove PROPERTIES FIXTURES_CLEANUP wow64)
set(wow64_environment LUMICADOR_WINE_STATE=${wow64_state})
set(x86_bridge ${LUMICADOR_X86_BUILD}/bin/lumicador-ponte.exe)

# The same calls and frame bytes as the 64-bit library's, under each kind of
# name a vendor's library exports and both conventions.
program_script_test(program_through_bridge_wow64 ${LUMICADOR_X86_BUILD}/bin/UlmexLpt.dll ${x86_bridge} WOW64)
program_script_test(program_through_bridge_wow64_gnu_names ${LUMICADOR_X86_BUILD}/gnu/UlmexLpt.dll ${x86_bridge} WOW64)
program_script_test(program_through_bridge_wow64_decorated_names ${LUMICADOR_X86_BUILD}/decorated/UlmexLpt.dll
                    ${x86_bridge} WOW64)
program_script_test(program_through_bridge_wow64_cdecl ${LUMICADOR_X86_BUILD}/cdecl/UlmexLpt.dll ${x86_bridge} WOW64)

# The bridge's tests beside the 32-bit library and bridge: every start
# reaching the library, also after the bridge was killed and from the window's
# button, and the library's helper found beside it.
set(wow64_folder ${CMAKE_CURRENT_BINARY_DIR}/wow64)
add_custom_target(tst_bridge_wow64 ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${wow64_folder}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tst_bridge> ${LUMICADOR_X86_BUILD}/bin/UlmexLpt.dll ${x86_bridge}
            ${wow64_folder}
    DEPENDS tst_bridge)
add_test(NAME bridge_restarts_wow64
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/wine-run ${wow64_folder}/tst_bridge.exe
            everyStartReachesTheLibrary everyStartFromTheWindowServes "helperBesideTheLibraryIsFound:hosted by the bridge"
            aStartTheBridgeCannotServeIsRefused aBridgeThatEndsWhileServingIsReplaced aBridgeThatCannotBeReplacedIsSaid
            aLibraryThatKeepsCrashingIsRetriedWithGrowingPauses aProgramSquattingOnThePipeIsRefused)
set_tests_properties(bridge_restarts_wow64 PROPERTIES ENVIRONMENT "${wow64_environment}" FIXTURES_REQUIRED wow64)

# "Termina" and "Inicia" pressed in the program's own window, three times.
add_test(NAME program_restarts_wow64
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_restarts.sh $<TARGET_FILE:lumicador>
            ${LUMICADOR_X86_BUILD}/bin/UlmexLpt.dll ${x86_bridge})
set_tests_properties(program_restarts_wow64 PROPERTIES ENVIRONMENT "${wow64_environment}" FIXTURES_REQUIRED wow64)

# The store's guide on Windows (docs/loja-windows.md), followed as written, with the
# 32-bit driver and the service.
add_test(NAME store_checklist_wow64
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/check_store_checklist.sh ${LUMICADOR_WINDOWS_SETUP}
            ${LUMICADOR_X86_BUILD}/bin/UlmexLpt.dll ${tests_dir}/catalogo/csv/windows1252-comma.csv)
set_tests_properties(store_checklist_wow64 PROPERTIES ENVIRONMENT "${wow64_environment}" FIXTURES_REQUIRED wow64)
