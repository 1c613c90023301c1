# Adds to `target` each named unit in its form for this platform: NAME_win.cpp
# on Windows, NAME_unix.cpp elsewhere, beside the one NAME.h they share.
function(platform_sources target)
    if(WIN32)
        set(suffix _win.cpp)
    else()
        set(suffix _unix.cpp)
    endif()
    foreach(unit IN LISTS ARGN)
        target_sources(${target} PRIVATE ${unit}.h ${unit}${suffix})
    endforeach()
endfunction()
