# The agent's tools: the catalogue handed to models, the host protocol the window implements,
# the dispatcher with its shared argument, sandbox and result routines, the tool groups, and the
# model file service behind them.
tolvan_core_library(wexacore_agenttools
    SOURCES
        ${TOLVAN_FOLDER}/AgentHost.cpp ${TOLVAN_FOLDER}/AgentHost.h
        ${TOLVAN_FOLDER}/BuildReport.h
        ${TOLVAN_FOLDER}/BuildTools.cpp ${TOLVAN_FOLDER}/BuildTools.h
        ${TOLVAN_FOLDER}/FileTools.cpp ${TOLVAN_FOLDER}/FileTools.h
        ${TOLVAN_FOLDER}/HandOffTools.cpp ${TOLVAN_FOLDER}/HandOffTools.h
        ${TOLVAN_FOLDER}/LibraryTools.cpp ${TOLVAN_FOLDER}/LibraryTools.h
        ${TOLVAN_FOLDER}/ModelDetail.h
        ${TOLVAN_FOLDER}/ModelService.cpp ${TOLVAN_FOLDER}/ModelService.h
        ${TOLVAN_FOLDER}/ModelSummary.h
        ${TOLVAN_FOLDER}/PaintTools.cpp ${TOLVAN_FOLDER}/PaintTools.h
        ${TOLVAN_FOLDER}/PictureTools.cpp ${TOLVAN_FOLDER}/PictureTools.h
        ${TOLVAN_FOLDER}/ReplaceResult.h
        ${TOLVAN_FOLDER}/Screenshot.h
        ${TOLVAN_FOLDER}/Tool.h
        ${TOLVAN_FOLDER}/ToolAnswer.h
        ${TOLVAN_FOLDER}/ToolArguments.cpp ${TOLVAN_FOLDER}/ToolArguments.h
        ${TOLVAN_FOLDER}/ToolCaller.h
        ${TOLVAN_FOLDER}/ToolCatalogue.cpp ${TOLVAN_FOLDER}/ToolCatalogue.h
        ${TOLVAN_FOLDER}/ToolDispatch.cpp ${TOLVAN_FOLDER}/ToolDispatch.h
        ${TOLVAN_FOLDER}/ToolResults.cpp ${TOLVAN_FOLDER}/ToolResults.h
        ${TOLVAN_FOLDER}/ToolSandbox.cpp ${TOLVAN_FOLDER}/ToolSandbox.h
    DEPENDS wexacore_support wexacore_tasks wexacore_scripts wexacore_scripttext wexacore_meshes
        wexacore_pictures wexacore_toolimage wexacore_runs wexacore_library wexacore_builds
        wexacore_providers wexacore_websearch wexacore_shell QCoro6::Core Qt6::Concurrent
)
