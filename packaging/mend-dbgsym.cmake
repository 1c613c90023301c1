# Run by CPack once the packages are made. The -dbgsym packages CPack makes list
# its scratch folder's paths in their md5sums and carry neither a copyright nor
# a changelog; each is rebuilt with its md5sums mended and, as Debian's own
# debug symbol packages do, its documentation folder a link to that of the
# package it belongs to.
foreach(ddeb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT ddeb MATCHES "-dbgsym_[^/]*\\.ddeb$")
        continue()
    endif()
    set(root "${ddeb}.root")
    file(REMOVE_RECURSE "${root}")
    execute_process(COMMAND dpkg-deb --raw-extract "${ddeb}" "${root}" COMMAND_ERROR_IS_FATAL ANY)

    file(STRINGS "${root}/DEBIAN/control" package REGEX "^Package: ")
    file(STRINGS "${root}/DEBIAN/control" owner REGEX "^Depends: ")
    string(REGEX REPLACE "^Package: ([^ ]+).*" "\\1" package "${package}")
    string(REGEX REPLACE "^Depends: ([^ ]+).*" "\\1" owner "${owner}")

    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/usr/*")
    set(sums "")
    foreach(path IN LISTS files)
        file(MD5 "${root}/${path}" sum)
        string(APPEND sums "${sum}  ${path}\n")
    endforeach()
    file(WRITE "${root}/DEBIAN/md5sums" "${sums}")
    file(MAKE_DIRECTORY "${root}/usr/share/doc")
    file(CREATE_LINK "${owner}" "${root}/usr/share/doc/${package}" SYMBOLIC)

    execute_process(COMMAND dpkg-deb --root-owner-group --build "${root}" "${ddeb}"
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${root}")
endforeach()
