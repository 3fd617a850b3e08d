# Includes are spelt from the project folder: #include "watchlist/GridControl.h". A room's own targets see its
# whole folder; every other target sees only the headers the room lists as public. Each view is a folder of
# links in the build tree, so a header left off the list cannot be reached from outside by accident.

# Lets target see all of folder (a folder of the project) as "<folder>/...".
function(pellory_inside target folder)
    string(REPLACE "/" "_" view ${folder})
    set(root ${CMAKE_BINARY_DIR}/include/inside/${view})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PRIVATE ${root})
endfunction()

# pellory_room(target PUBLIC_HEADERS a.h b.h ...): target is the library of the room in the current folder;
# it sees the whole room, and those linking it see the listed headers alone.
function(pellory_room target)
    cmake_parse_arguments(R "" "" "PUBLIC_HEADERS" ${ARGN})
    file(RELATIVE_PATH room ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    set(root ${CMAKE_BINARY_DIR}/include/public/${target})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${room})
    foreach(header ${R_PUBLIC_HEADERS})
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${root}/${room}/${header} SYMBOLIC)
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
        pellory_inside(${target} ${room})
    endif()
endfunction()
