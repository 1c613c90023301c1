# The recording driver: a driver library under the real driver's file name that
# records every call and answers scripted key codes. Built for the tests, the
# benchmarks and the fuzz targets, each in a folder of its own (sources in
# sim/recorder/).
#   add_recording_driver(TARGET FOLDER [WITHOUT_POSCUR] [DECORATED_NAMES] [GNU_NAMES] [CDECL] [OUTPUT_NAME NAME])
# On 32-bit Windows the entry points, of the Windows API's convention, are
# exported under their plain names, as drivers export them; DECORATED_NAMES
# gives Microsoft's decorated names (_Name@bytes, on both widths), GNU_NAMES
# GNU's (Name@bytes), and CDECL makes them of the C convention.
function(add_recording_driver target output_dir)
    cmake_parse_arguments(ARG "WITHOUT_POSCUR;DECORATED_NAMES;GNU_NAMES;CDECL" "OUTPUT_NAME" "" ${ARGN})
    if(NOT ARG_OUTPUT_NAME)
        set(ARG_OUTPUT_NAME UlmexLpt)
    endif()
    add_library(${target} SHARED ${PROJECT_SOURCE_DIR}/sim/recorder/recordingdriver.cpp)
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${ARG_OUTPUT_NAME}
        LIBRARY_OUTPUT_DIRECTORY ${output_dir}
        RUNTIME_OUTPUT_DIRECTORY ${output_dir}
        ARCHIVE_OUTPUT_DIRECTORY ${output_dir}
        CXX_VISIBILITY_PRESET hidden)
    if(WIN32)
        set_target_properties(${target} PROPERTIES PREFIX "") # UlmexLpt.dll, as the real one
    endif()
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    if(ARG_WITHOUT_POSCUR)
        target_compile_definitions(${target} PRIVATE RECORDER_WITHOUT_POSCUR)
    endif()
    if(ARG_DECORATED_NAMES)
        target_compile_definitions(${target} PRIVATE RECORDER_DECORATED_NAMES)
    endif()
    if(ARG_CDECL)
        target_compile_definitions(${target} PRIVATE RECORDER_CDECL)
    endif()
    if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
        if(ARG_DECORATED_NAMES)
            target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/sim/recorder/recordingdriver-decorated-x86.def)
        elseif(NOT ARG_GNU_NAMES)
            target_link_options(${target} PRIVATE -Wl,--kill-at)
        endif()
    endif()
endfunction()
