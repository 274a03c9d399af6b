# The open script's text: source buffer and session with disk-change conflicts, reading script
# files, line starts, local checks, log findings, formatter, syntax spans and fold regions.
tolvan_core_library(wexacore_scripttext
    SOURCES
        ${TOLVAN_FOLDER}/DiskChange.cpp ${TOLVAN_FOLDER}/DiskChange.h
        ${TOLVAN_FOLDER}/OpenSCADLog.cpp ${TOLVAN_FOLDER}/OpenSCADLog.h
        ${TOLVAN_FOLDER}/ScadCheck.cpp ${TOLVAN_FOLDER}/ScadCheck.h
        ${TOLVAN_FOLDER}/ScadCode.cpp ${TOLVAN_FOLDER}/ScadCode.h
        ${TOLVAN_FOLDER}/ScadFinding.cpp ${TOLVAN_FOLDER}/ScadFinding.h
        ${TOLVAN_FOLDER}/ScadFolds.cpp ${TOLVAN_FOLDER}/ScadFolds.h
        ${TOLVAN_FOLDER}/ScadFormat.cpp ${TOLVAN_FOLDER}/ScadFormat.h
        ${TOLVAN_FOLDER}/ScadSyntax.cpp ${TOLVAN_FOLDER}/ScadSyntax.h
        ${TOLVAN_FOLDER}/SourceAnswer.h
        ${TOLVAN_FOLDER}/SourceBuffer.cpp ${TOLVAN_FOLDER}/SourceBuffer.h
        ${TOLVAN_FOLDER}/SourceConflict.cpp ${TOLVAN_FOLDER}/SourceConflict.h
        ${TOLVAN_FOLDER}/SourceFile.cpp ${TOLVAN_FOLDER}/SourceFile.h
        ${TOLVAN_FOLDER}/SourceSession.cpp ${TOLVAN_FOLDER}/SourceSession.h
        ${TOLVAN_FOLDER}/SourceText.cpp ${TOLVAN_FOLDER}/SourceText.h
        ${TOLVAN_FOLDER}/TextDiff.cpp ${TOLVAN_FOLDER}/TextDiff.h
        ${TOLVAN_FOLDER}/TextRange.h
        ${TOLVAN_FOLDER}/TextSplice.cpp ${TOLVAN_FOLDER}/TextSplice.h
    DEPENDS wexacore_support wexacore_scripts
)
