# The window model: Studio and its member models (library, open script, stage tools, builds,
# exports, services), the window as the agent's host, the settings they write and the task slots
# they share. Views live in folders of their own; this library needs no widgets.
add_library(tolvan_studio
    ${TOLVAN_FOLDER}/AgentChatModel.cpp ${TOLVAN_FOLDER}/AgentChatModel.h
    ${TOLVAN_FOLDER}/AgentTurn.cpp ${TOLVAN_FOLDER}/AgentTurn.h
    ${TOLVAN_FOLDER}/ApprovalQueue.h
    ${TOLVAN_FOLDER}/Approvals.cpp ${TOLVAN_FOLDER}/Approvals.h
    ${TOLVAN_FOLDER}/BatchModel.cpp ${TOLVAN_FOLDER}/BatchModel.h
    ${TOLVAN_FOLDER}/BatchProgress.h
    ${TOLVAN_FOLDER}/BatchRun.cpp ${TOLVAN_FOLDER}/BatchRun.h
    ${TOLVAN_FOLDER}/BuildDrag.cpp ${TOLVAN_FOLDER}/BuildDrag.h
    ${TOLVAN_FOLDER}/BuildExport.cpp ${TOLVAN_FOLDER}/BuildExport.h
    ${TOLVAN_FOLDER}/BuildHistory.cpp ${TOLVAN_FOLDER}/BuildHistory.h
    ${TOLVAN_FOLDER}/BuildRun.cpp ${TOLVAN_FOLDER}/BuildRun.h
    ${TOLVAN_FOLDER}/BuildsModel.cpp ${TOLVAN_FOLDER}/BuildsModel.h
    ${TOLVAN_FOLDER}/ChatFixRequest.cpp ${TOLVAN_FOLDER}/ChatFixRequest.h
    ${TOLVAN_FOLDER}/ChatThreads.cpp ${TOLVAN_FOLDER}/ChatThreads.h
    ${TOLVAN_FOLDER}/CommandRequest.h
    ${TOLVAN_FOLDER}/GroupNaming.h
    ${TOLVAN_FOLDER}/ExportItem.h
    ${TOLVAN_FOLDER}/ExportModel.cpp ${TOLVAN_FOLDER}/ExportModel.h
    ${TOLVAN_FOLDER}/ExportPlace.h
    ${TOLVAN_FOLDER}/ExportStatus.cpp ${TOLVAN_FOLDER}/ExportStatus.h
    ${TOLVAN_FOLDER}/FreePath.h
    ${TOLVAN_FOLDER}/GroupSection.h
    ${TOLVAN_FOLDER}/OpenSCADInstaller.cpp ${TOLVAN_FOLDER}/OpenSCADInstaller.h
    ${TOLVAN_FOLDER}/OpenSCADLocation.cpp ${TOLVAN_FOLDER}/OpenSCADLocation.h
    ${TOLVAN_FOLDER}/KeptBuild.cpp ${TOLVAN_FOLDER}/KeptBuild.h
    ${TOLVAN_FOLDER}/KeptMesh.cpp ${TOLVAN_FOLDER}/KeptMesh.h
    ${TOLVAN_FOLDER}/LibraryGroups.cpp ${TOLVAN_FOLDER}/LibraryGroups.h
    ${TOLVAN_FOLDER}/LibraryLists.cpp ${TOLVAN_FOLDER}/LibraryLists.h
    ${TOLVAN_FOLDER}/LibraryModel.cpp ${TOLVAN_FOLDER}/LibraryModel.h
    ${TOLVAN_FOLDER}/LibraryReceiver.cpp ${TOLVAN_FOLDER}/LibraryReceiver.h
    ${TOLVAN_FOLDER}/NewModelForm.cpp ${TOLVAN_FOLDER}/NewModelForm.h
    ${TOLVAN_FOLDER}/ChangeField.h
    ${TOLVAN_FOLDER}/PlatesExport.cpp ${TOLVAN_FOLDER}/PlatesExport.h
    ${TOLVAN_FOLDER}/ProjectActions.cpp ${TOLVAN_FOLDER}/ProjectActions.h
    ${TOLVAN_FOLDER}/QuickLook.cpp ${TOLVAN_FOLDER}/QuickLook.h
    ${TOLVAN_FOLDER}/ScriptChecks.cpp ${TOLVAN_FOLDER}/ScriptChecks.h
    ${TOLVAN_FOLDER}/ScriptModel.cpp ${TOLVAN_FOLDER}/ScriptModel.h
    ${TOLVAN_FOLDER}/ScriptParameters.cpp ${TOLVAN_FOLDER}/ScriptParameters.h
    ${TOLVAN_FOLDER}/SetImport.cpp ${TOLVAN_FOLDER}/SetImport.h
    ${TOLVAN_FOLDER}/ServiceSettings.cpp ${TOLVAN_FOLDER}/ServiceSettings.h
    ${TOLVAN_FOLDER}/SettingsWriter.cpp ${TOLVAN_FOLDER}/SettingsWriter.h
    ${TOLVAN_FOLDER}/SlicerHandOff.cpp ${TOLVAN_FOLDER}/SlicerHandOff.h
    ${TOLVAN_FOLDER}/StagePaint.cpp ${TOLVAN_FOLDER}/StagePaint.h
    ${TOLVAN_FOLDER}/PaintMode.h
    ${TOLVAN_FOLDER}/StageTools.cpp ${TOLVAN_FOLDER}/StageTools.h
    ${TOLVAN_FOLDER}/Studio.cpp ${TOLVAN_FOLDER}/Studio.h
    ${TOLVAN_FOLDER}/StudioEnvironment.cpp ${TOLVAN_FOLDER}/StudioEnvironment.h
    ${TOLVAN_FOLDER}/StudioKey.h
    ${TOLVAN_FOLDER}/StudioStatus.cpp ${TOLVAN_FOLDER}/StudioStatus.h
    ${TOLVAN_FOLDER}/StudioTasks.cpp ${TOLVAN_FOLDER}/StudioTasks.h
    ${TOLVAN_FOLDER}/UserPrompts.h
    ${TOLVAN_FOLDER}/WriteRequest.h
    ${TOLVAN_FOLDER}/WindowHost.cpp ${TOLVAN_FOLDER}/WindowHost.h
)
target_include_directories(tolvan_studio PUBLIC "${PROJECT_SOURCE_DIR}")
target_link_libraries(tolvan_studio PUBLIC
    wexacore_library wexacore_runs wexacore_scripts wexacore_scripttext wexacore_builds
    wexacore_paint wexacore_snapshots wexacore_meshes wexacore_gizmo wexacore_userdefaults
    wexacore_tasks wexacore_plates wexacore_export wexacore_printing wexacore_slicers
    wexacore_launch wexacore_agenttools wexacore_agentprompt wexacore_shell wexacore_mcp
    wexacore_usage wexacore_agentrecords wexacore_agentfiles wexacore_agentloop
    wexacore_providers
    wexacore_support Qt6::Core Qt6::Gui QCoro6::Core Qt6::Concurrent)
target_compile_definitions(tolvan_studio PUBLIC QT_NO_KEYWORDS)
