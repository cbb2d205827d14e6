# The user manual: reStructuredText in manual/, built into a PDF with rst2pdf
# (ReportLab), the signal flow drawn by Graphviz, the tables and figures
# written by polyvoxeter-manual-facts from the processor, the spectrogram
# rendered by polyvoxeter-render. Built by `cmake --build build --target manual`
# (part of the default build) and installed where the plug-in's menu opens it.

find_program(POLYVOXETER_RST2PDF rst2pdf)
find_program(POLYVOXETER_DOT dot)
if(NOT POLYVOXETER_RST2PDF OR NOT POLYVOXETER_DOT)
    message(FATAL_ERROR "The manual needs rst2pdf and graphviz (scripts/install-deps.sh installs them), "
                        "or configure with -DPOLYVOXETER_BUILD_MANUAL=OFF.")
endif()

set(POLYVOXETER_MANUAL_NAME "VexilorPolyvoxeter Manual.pdf")
set(POLYVOXETER_MANUAL_DIR "${CMAKE_BINARY_DIR}/manual")
set(POLYVOXETER_MANUAL_PDF "${POLYVOXETER_MANUAL_DIR}/${POLYVOXETER_MANUAL_NAME}")
# JUCE's common application data folder on Linux is /opt; the plug-in looks for
# the manual in the maker's "User Manuals" folder there.
set(POLYVOXETER_MANUAL_INSTALL_DIR "/opt/Tavrik/User Manuals" CACHE PATH "Where cmake --install puts the user manual")

set(manual_sources
    ${PROJECT_SOURCE_DIR}/manual/VexilorPolyvoxeter-Manual.rst
    ${PROJECT_SOURCE_DIR}/manual/manual.yaml)
set(generated "${POLYVOXETER_MANUAL_DIR}/generated")
file(MAKE_DIRECTORY "${generated}")
set(facts_outputs
    ${generated}/controls-front.rst ${generated}/controls-settings.rst ${generated}/latency.rst
    ${generated}/facts.rst ${generated}/presets.rst)

# The factory preset list comes from the preset library's table when the build has it.
if(TARGET polyvoxeter_factory_presets)
    target_link_libraries(polyvoxeter-manual-facts PRIVATE polyvoxeter_factory_presets)
    target_compile_definitions(polyvoxeter-manual-facts PRIVATE POLYVOXETER_MANUAL_FACTORY_PRESETS=1)
endif()

add_custom_command(OUTPUT ${facts_outputs}
    COMMAND polyvoxeter-manual-facts --facts ${generated}
    DEPENDS polyvoxeter-manual-facts
    COMMENT "Manual: tables and figures from the processor"
    VERBATIM)

add_custom_command(OUTPUT ${generated}/renderer-help.txt
    COMMAND polyvoxeter-render --help > ${generated}/renderer-help.txt
    DEPENDS polyvoxeter-render
    COMMENT "Manual: the renderer's options"
    VERBATIM)

add_custom_command(OUTPUT ${generated}/spectrogram.png
    COMMAND polyvoxeter-render --generate-demo ${generated}/demo-input.wav
    COMMAND polyvoxeter-render ${generated}/demo-input.wav ${generated}/demo-output.wav
            --stereo --compensate-latency --quiet --spectrogram ${generated}/spectrogram.png
    DEPENDS polyvoxeter-render
    COMMENT "Manual: before/after spectrogram of the demo phrase"
    VERBATIM)

add_custom_command(OUTPUT ${generated}/signal-flow.png
    COMMAND ${POLYVOXETER_DOT} -Tpng -Gdpi=200 -o ${generated}/signal-flow.png
            ${PROJECT_SOURCE_DIR}/manual/signal-flow.dot
    DEPENDS ${PROJECT_SOURCE_DIR}/manual/signal-flow.dot
    COMMENT "Manual: signal flow diagram"
    VERBATIM)

# Editor pictures: the window at 650 px, with the settings panel shown, with
# the menu open, and in Scale mode, drawn by the editor's snapshot program.
# Where the build has no snapshot program, or it cannot show that view yet, a
# marked placeholder of the same size stands in (manual/editor-picture.sh).
set(editor_pictures
    "editor-650|The editor at 650 x 650 pixels|--width 650"
    "editor-settings|The editor with the settings panel shown|--width 650 --settings-panel"
    "editor-menu|The editor with the menu open|--width 650 --menu"
    "editor-harmony|The editor in Scale mode|--width 650 --harmony scale --semitones -12,4,7,12")
set(editor_picture_files "")
foreach(picture IN LISTS editor_pictures)
    string(REPLACE "|" ";" fields "${picture}")
    list(GET fields 0 name)
    list(GET fields 1 title)
    list(GET fields 2 snapshot_options)
    separate_arguments(snapshot_options UNIX_COMMAND "${snapshot_options}")
    set(file "${generated}/${name}.png")
    list(APPEND editor_picture_files "${file}")
    set(snapshot_command "")
    set(snapshot_depends "")
    if(TARGET polyvoxeter-snapshot)
        set(snapshot_command $<TARGET_FILE:polyvoxeter-snapshot> ${snapshot_options})
        set(snapshot_depends polyvoxeter-snapshot)
    endif()
    add_custom_command(OUTPUT "${file}"
        COMMAND ${PROJECT_SOURCE_DIR}/manual/editor-picture.sh $<TARGET_FILE:polyvoxeter-manual-facts>
                "${file}" "${title}" ${snapshot_command}
        DEPENDS polyvoxeter-manual-facts ${PROJECT_SOURCE_DIR}/manual/editor-picture.sh ${snapshot_depends}
        COMMENT "Manual: ${name}"
        VERBATIM)
endforeach()

# Every picture of the manual; the manual's test counts them in the PDF.
set(POLYVOXETER_MANUAL_PICTURES ${editor_picture_files} ${generated}/signal-flow.png ${generated}/spectrogram.png)
list(LENGTH POLYVOXETER_MANUAL_PICTURES POLYVOXETER_MANUAL_PICTURE_COUNT)

add_custom_command(OUTPUT "${POLYVOXETER_MANUAL_PDF}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${manual_sources} ${POLYVOXETER_MANUAL_DIR}
    COMMAND ${PROJECT_SOURCE_DIR}/manual/build-pdf.sh
            ${POLYVOXETER_MANUAL_DIR}/VexilorPolyvoxeter-Manual.rst "${POLYVOXETER_MANUAL_PDF}"
    DEPENDS ${manual_sources} ${PROJECT_SOURCE_DIR}/manual/build-pdf.sh ${facts_outputs}
            ${generated}/renderer-help.txt ${POLYVOXETER_MANUAL_PICTURES}
    WORKING_DIRECTORY ${POLYVOXETER_MANUAL_DIR}
    COMMENT "Manual: ${POLYVOXETER_MANUAL_NAME}"
    VERBATIM)

add_custom_target(manual ALL DEPENDS "${POLYVOXETER_MANUAL_PDF}")

install(FILES "${POLYVOXETER_MANUAL_PDF}" DESTINATION "${POLYVOXETER_MANUAL_INSTALL_DIR}" COMPONENT manual)

if(POLYVOXETER_BUILD_TESTS)
    find_program(POLYVOXETER_PDFTOTEXT pdftotext REQUIRED)
    add_test(NAME manual_pdf
        COMMAND ${PROJECT_SOURCE_DIR}/tests/manual/check-manual.sh "${POLYVOXETER_MANUAL_PDF}"
                $<TARGET_FILE:polyvoxeter-manual-facts> ${POLYVOXETER_MANUAL_PICTURE_COUNT})
    add_test(NAME manual_pdf_reproducible
        COMMAND ${PROJECT_SOURCE_DIR}/tests/manual/check-reproducible.sh ${PROJECT_SOURCE_DIR}/manual/build-pdf.sh
                ${POLYVOXETER_MANUAL_DIR}/VexilorPolyvoxeter-Manual.rst "${POLYVOXETER_MANUAL_PDF}")
    set_tests_properties(manual_pdf manual_pdf_reproducible PROPERTIES TIMEOUT 120)
endif()
