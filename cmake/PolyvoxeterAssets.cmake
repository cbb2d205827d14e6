# Images and fonts of the editor, compiled into the shared code as
# BinaryData::background_png, BinaryData::OpenSansRegular_ttf and so on.
# The images are drawn by tools/artwork (./scripts/artwork.sh regenerates them).

set(POLYVOXETER_IMAGES
    background onSwitch inputSwitch largeKnob semitone
    decrement increment sliderThumb aboutStrip
    semitoneLive modeSwitch keySelector scaleSelector)
set(POLYVOXETER_FONTS
    OpenSans-Regular OpenSans-Medium OpenSans-SemiBold OpenSans-Bold)

set(POLYVOXETER_ASSET_FILES)
foreach(image IN LISTS POLYVOXETER_IMAGES)
    list(APPEND POLYVOXETER_ASSET_FILES ${PROJECT_SOURCE_DIR}/assets/images/${image}.png)
endforeach()
foreach(font IN LISTS POLYVOXETER_FONTS)
    list(APPEND POLYVOXETER_ASSET_FILES ${PROJECT_SOURCE_DIR}/assets/fonts/${font}.ttf)
endforeach()

juce_add_binary_data(polyvoxeter_assets
    HEADER_NAME BinaryData.h
    NAMESPACE BinaryData
    SOURCES ${POLYVOXETER_ASSET_FILES})

# JUCE regenerates the data only when its list of inputs changes, not when a
# file's contents do: re-run the configure step (which rewrites that list)
# whenever an image or a font changes.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${POLYVOXETER_ASSET_FILES})
