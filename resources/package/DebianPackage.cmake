# Run by CPack on the staged tree of the Debian package, before it is packed: what Debian's
# policy asks of a package beyond what `cmake --install` puts into a prefix. The programs, already
# stripped, lose the compiler's notes too; the manual pages are compressed, and the copyright
# file and the compressed changelog go to the package's documentation folder.
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT IS_DIRECTORY ${root}/bin)
    message(FATAL_ERROR "no staged tree at ${root}")
endif()
find_program(gzip gzip REQUIRED)
find_program(objcopy objcopy REQUIRED)

foreach(program ordelin ordelin-tool)
    execute_process(COMMAND ${objcopy} --remove-section=.comment ${root}/bin/${program}
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot remove the .comment section of ${program}")
    endif()
endforeach()

# -n: no name or time in the header, so that the same source gives the same package.
function(compress file)
    execute_process(COMMAND ${gzip} -9nf ${file} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot compress ${file}")
    endif()
endfunction()

file(GLOB pages ${root}/share/man/man1/*.1)
foreach(page IN LISTS pages)
    compress(${page})
endforeach()

set(doc ${root}/share/doc/${CPACK_PACKAGE_NAME})
file(MAKE_DIRECTORY ${doc})
file(COPY_FILE ${CPACK_ORDELIN_PACKAGE_DATA}/copyright ${doc}/copyright)
file(COPY_FILE ${CPACK_ORDELIN_PACKAGE_DATA}/changelog ${doc}/changelog)
compress(${doc}/changelog)
file(CHMOD ${doc}/copyright ${doc}/changelog.gz PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
     WORLD_READ)
