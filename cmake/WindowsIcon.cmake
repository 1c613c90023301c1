# Gives a Windows program its icon, made at build time from the same SVG as
# its desktop entry's: the sizes the shell shows, in one .ico, as the
# program's first icon resource (which Explorer and shortcuts show).
function(add_windows_icon target svg)
    set(icon ${CMAKE_CURRENT_BINARY_DIR}/${target}.ico)
    set(pngs)
    foreach(size 16 32 48 256)
        list(APPEND pngs ${CMAKE_CURRENT_BINARY_DIR}/${target}-${size}.png)
        add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}-${size}.png
            COMMAND rsvg-convert -w ${size} -h ${size} -o ${target}-${size}.png ${svg}
            DEPENDS ${svg} VERBATIM)
    endforeach()
    add_custom_command(OUTPUT ${icon} COMMAND convert ${pngs} ${icon} DEPENDS ${pngs} VERBATIM)
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${target}-icon.rc CONTENT "1 ICON \"${icon}\"\n")
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}-icon.rc PROPERTIES OBJECT_DEPENDS ${icon})
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}-icon.rc)
endfunction()
