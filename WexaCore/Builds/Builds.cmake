# OpenSCAD builds: the runner and its child processes, the parse check, batch plans and the
# batch runner, build timings, the file watcher, the installer and the release check.
tolvan_core_library(wexacore_builds
    SOURCES
        ${TOLVAN_FOLDER}/AppImageRun.cpp ${TOLVAN_FOLDER}/AppImageRun.h
        ${TOLVAN_FOLDER}/BatchFormat.cpp ${TOLVAN_FOLDER}/BatchFormat.h
        ${TOLVAN_FOLDER}/BatchOutcome.h
        ${TOLVAN_FOLDER}/BatchRunner.cpp ${TOLVAN_FOLDER}/BatchRunner.h
        ${TOLVAN_FOLDER}/BatchPlan.cpp ${TOLVAN_FOLDER}/BatchPlan.h
        ${TOLVAN_FOLDER}/BatchValues.cpp ${TOLVAN_FOLDER}/BatchValues.h
        ${TOLVAN_FOLDER}/BuildError.h
        ${TOLVAN_FOLDER}/BuildStrip.cpp ${TOLVAN_FOLDER}/BuildStrip.h
        ${TOLVAN_FOLDER}/BuildTimer.cpp ${TOLVAN_FOLDER}/BuildTimer.h
        ${TOLVAN_FOLDER}/BuildTiming.h
        ${TOLVAN_FOLDER}/CommandDefines.cpp ${TOLVAN_FOLDER}/CommandDefines.h
        ${TOLVAN_FOLDER}/DefineSetFile.cpp ${TOLVAN_FOLDER}/DefineSetFile.h
        ${TOLVAN_FOLDER}/Download.cpp ${TOLVAN_FOLDER}/Download.h
        ${TOLVAN_FOLDER}/FileWatcher.cpp ${TOLVAN_FOLDER}/FileWatcher.h
        ${TOLVAN_FOLDER}/InstallError.h
        ${TOLVAN_FOLDER}/OpenSCADInstall.cpp ${TOLVAN_FOLDER}/OpenSCADInstall.h
        ${TOLVAN_FOLDER}/OpenSCADRelease.cpp ${TOLVAN_FOLDER}/OpenSCADRelease.h
        ${TOLVAN_FOLDER}/ReleaseError.h
        ${TOLVAN_FOLDER}/StartFailure.cpp ${TOLVAN_FOLDER}/StartFailure.h
        ${TOLVAN_FOLDER}/BuildResult.h
        ${TOLVAN_FOLDER}/Job.cpp ${TOLVAN_FOLDER}/Job.h
        ${TOLVAN_FOLDER}/MeshBuild.cpp ${TOLVAN_FOLDER}/MeshBuild.h
        ${TOLVAN_FOLDER}/OpenSCAD.cpp ${TOLVAN_FOLDER}/OpenSCAD.h
        ${TOLVAN_FOLDER}/OpenSCADAbilities.h
        ${TOLVAN_FOLDER}/VersionMemo.cpp ${TOLVAN_FOLDER}/VersionMemo.h
    DEPENDS wexacore_support wexacore_tasks wexacore_childprocess wexacore_scripts
            wexacore_scripttext wexacore_meshes wexacore_plates wexacore_runs
            QCoro6::Core QCoro6::Network Qt6::Concurrent Qt6::Network
)
