# The design tokens every view draws with: colours for light and dark, the accent, fonts, the
# icon table with its tinted symbols, the plain-text forms of user text, the small widgets every
# pane shares (the spinner, selectable text, themed and symbol labels, the number field) and
# where a popover opens. The lowest library of the views, so each pane's library can use it.

# The monospaced font travels inside the program, taken at configure time from Debian's
# fonts-jetbrains-mono; without the files the resource is empty and the system font stands in.
set(TOLVAN_FONT_DIR /usr/share/fonts/truetype/jetbrains-mono)
set(TOLVAN_FONTS_QRC "${CMAKE_CURRENT_BINARY_DIR}/fonts.qrc")
set(fonts_qrc "<RCC>\n<qresource prefix=\"/fonts\">\n")
foreach(font JetBrainsMono-Regular JetBrainsMono-Bold)
    if(EXISTS "${TOLVAN_FONT_DIR}/${font}.ttf")
        string(APPEND fonts_qrc "<file alias=\"${font}.ttf\">${TOLVAN_FONT_DIR}/${font}.ttf</file>\n")
    endif()
endforeach()
string(APPEND fonts_qrc "</qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT "${TOLVAN_FONTS_QRC}" CONTENT "${fonts_qrc}")

add_library(tolvan_theme
    ${TOLVAN_FOLDER}/Accent.cpp ${TOLVAN_FOLDER}/Accent.h
    ${TOLVAN_FOLDER}/AppearanceSetting.cpp ${TOLVAN_FOLDER}/AppearanceSetting.h
    ${TOLVAN_FOLDER}/BundledFont.cpp ${TOLVAN_FOLDER}/BundledFont.h
    ${TOLVAN_FOLDER}/ElidedLabel.cpp ${TOLVAN_FOLDER}/ElidedLabel.h
    ${TOLVAN_FOLDER}/NumberField.cpp ${TOLVAN_FOLDER}/NumberField.h
    ${TOLVAN_FOLDER}/PlainText.cpp ${TOLVAN_FOLDER}/PlainText.h
    ${TOLVAN_FOLDER}/PopoverPlace.cpp ${TOLVAN_FOLDER}/PopoverPlace.h
    ${TOLVAN_FOLDER}/SelectableText.cpp ${TOLVAN_FOLDER}/SelectableText.h
    ${TOLVAN_FOLDER}/SheetParts.cpp ${TOLVAN_FOLDER}/SheetParts.h
    ${TOLVAN_FOLDER}/SheetPresenter.cpp ${TOLVAN_FOLDER}/SheetPresenter.h
    ${TOLVAN_FOLDER}/Spinner.cpp ${TOLVAN_FOLDER}/Spinner.h
    ${TOLVAN_FOLDER}/SymbolLabel.cpp ${TOLVAN_FOLDER}/SymbolLabel.h
    ${TOLVAN_FOLDER}/SymbolPixmap.cpp ${TOLVAN_FOLDER}/SymbolPixmap.h
    ${TOLVAN_FOLDER}/Symbols.cpp ${TOLVAN_FOLDER}/Symbols.h
    ${TOLVAN_FOLDER}/Theme.cpp ${TOLVAN_FOLDER}/Theme.h
    ${TOLVAN_FOLDER}/ThemeStyle.cpp ${TOLVAN_FOLDER}/ThemeStyle.h
    ${TOLVAN_FOLDER}/ThemedLabel.cpp ${TOLVAN_FOLDER}/ThemedLabel.h
    ${TOLVAN_FONTS_QRC}
)
set_target_properties(tolvan_theme PROPERTIES AUTORCC ON)
target_include_directories(tolvan_theme PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_theme PUBLIC wexacore_support Qt6::Widgets)
target_compile_definitions(tolvan_theme PUBLIC QT_NO_KEYWORDS)
