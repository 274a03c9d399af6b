# The model of an OpenSCAD script: parameter values and schema, the customizer parser, defines,
# the values and parameter-set files beside a script, presets and include resolution.
tolvan_core_library(wexacore_scripts
    SOURCES
        ${TOLVAN_FOLDER}/DefineError.h
        ${TOLVAN_FOLDER}/Defines.cpp ${TOLVAN_FOLDER}/Defines.h
        ${TOLVAN_FOLDER}/IncludeCheck.cpp ${TOLVAN_FOLDER}/IncludeCheck.h
        ${TOLVAN_FOLDER}/IncludedFile.h
        ${TOLVAN_FOLDER}/ParamKind.cpp ${TOLVAN_FOLDER}/ParamKind.h
        ${TOLVAN_FOLDER}/ParamOption.cpp ${TOLVAN_FOLDER}/ParamOption.h
        ${TOLVAN_FOLDER}/ParamValue.cpp ${TOLVAN_FOLDER}/ParamValue.h
        ${TOLVAN_FOLDER}/ParameterSets.cpp ${TOLVAN_FOLDER}/ParameterSets.h
        ${TOLVAN_FOLDER}/Parameter.cpp ${TOLVAN_FOLDER}/Parameter.h
        ${TOLVAN_FOLDER}/Preset.cpp ${TOLVAN_FOLDER}/Preset.h
        ${TOLVAN_FOLDER}/PresetFile.cpp ${TOLVAN_FOLDER}/PresetFile.h
        ${TOLVAN_FOLDER}/ScadParser.cpp ${TOLVAN_FOLDER}/ScadParser.h
        ${TOLVAN_FOLDER}/ScadPatterns.cpp ${TOLVAN_FOLDER}/ScadPatterns.h
        ${TOLVAN_FOLDER}/ScriptSchema.cpp ${TOLVAN_FOLDER}/ScriptSchema.h
        ${TOLVAN_FOLDER}/ScriptSettings.cpp ${TOLVAN_FOLDER}/ScriptSettings.h
        ${TOLVAN_FOLDER}/SideFile.cpp ${TOLVAN_FOLDER}/SideFile.h
        ${TOLVAN_FOLDER}/SideFileSweep.cpp ${TOLVAN_FOLDER}/SideFileSweep.h
        ${TOLVAN_FOLDER}/StoredValue.cpp ${TOLVAN_FOLDER}/StoredValue.h
    DEPENDS wexacore_support
)
