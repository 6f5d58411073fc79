if(NOT EXISTS "${DST}")
    configure_file("${SRC}" "${DST}" COPYONLY)
    file(CHMOD "${DST}" PERMISSIONS OWNER_READ OWNER_WRITE)
endif()
