# Loaded by scripts/sanitize.sh through CMAKE_PROJECT_INCLUDE for the
# ThreadSanitizer build: the project's own sources get the sanitizer flags,
# JUCE is compiled exactly as in an ordinary Release build (so ccache has it)
# and every executable links the sanitizer runtime.

function(_polyvoxeter_processed_directories directory result)
    set(directories ${directory})
    get_property(children DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        _polyvoxeter_processed_directories(${child} below)
        list(APPEND directories ${below})
    endforeach()
    set(${result} ${directories} PARENT_SCOPE)
endfunction()

function(_polyvoxeter_instrument_own_code)
    file(GLOB_RECURSE own_sources
        ${CMAKE_SOURCE_DIR}/source/*.cpp ${CMAKE_SOURCE_DIR}/tests/*.cpp ${CMAKE_SOURCE_DIR}/tools/*.cpp)
    _polyvoxeter_processed_directories(${CMAKE_SOURCE_DIR} directories)
    separate_arguments(flags UNIX_COMMAND "${POLYVOXETER_OWN_CODE_FLAGS}")
    set_source_files_properties(${own_sources} DIRECTORY ${directories} PROPERTIES COMPILE_OPTIONS "${flags}")
endfunction()

cmake_language(DEFER CALL _polyvoxeter_instrument_own_code)
