# Model providers: the catalogue, chat turns, keys, the three wire encodings, streamed replies,
# model lists and the providers model. Networking only; no window.
tolvan_core_library(wexacore_providers
    SOURCES
        ${TOLVAN_FOLDER}/AppleModel.cpp ${TOLVAN_FOLDER}/AppleModel.h
        ${TOLVAN_FOLDER}/ChatChoice.h
        ${TOLVAN_FOLDER}/ChatChoices.cpp ${TOLVAN_FOLDER}/ChatChoices.h
        ${TOLVAN_FOLDER}/ChatEvent.h
        ${TOLVAN_FOLDER}/ChatTurn.cpp ${TOLVAN_FOLDER}/ChatTurn.h
        ${TOLVAN_FOLDER}/ErrorAnswer.cpp ${TOLVAN_FOLDER}/ErrorAnswer.h
        ${TOLVAN_FOLDER}/ErrorBody.cpp ${TOLVAN_FOLDER}/ErrorBody.h
        ${TOLVAN_FOLDER}/EventLines.cpp ${TOLVAN_FOLDER}/EventLines.h
        ${TOLVAN_FOLDER}/FileKeyStore.cpp ${TOLVAN_FOLDER}/FileKeyStore.h
        ${TOLVAN_FOLDER}/HttpFetch.cpp ${TOLVAN_FOLDER}/HttpFetch.h
        ${TOLVAN_FOLDER}/KeyCheck.h
        ${TOLVAN_FOLDER}/KeyStore.cpp ${TOLVAN_FOLDER}/KeyStore.h
        ${TOLVAN_FOLDER}/MemoryKeyStore.cpp ${TOLVAN_FOLDER}/MemoryKeyStore.h
        ${TOLVAN_FOLDER}/ModelCatalog.h
        ${TOLVAN_FOLDER}/OutputLimits.cpp ${TOLVAN_FOLDER}/OutputLimits.h
        ${TOLVAN_FOLDER}/Provider.cpp ${TOLVAN_FOLDER}/Provider.h
        ${TOLVAN_FOLDER}/ProviderClient.cpp ${TOLVAN_FOLDER}/ProviderClient.h
        ${TOLVAN_FOLDER}/ProviderError.cpp ${TOLVAN_FOLDER}/ProviderError.h
        ${TOLVAN_FOLDER}/ProvidersModel.cpp ${TOLVAN_FOLDER}/ProvidersModel.h
        ${TOLVAN_FOLDER}/ReplyStream.cpp ${TOLVAN_FOLDER}/ReplyStream.h
        ${TOLVAN_FOLDER}/StreamAssembler.cpp ${TOLVAN_FOLDER}/StreamAssembler.h
        ${TOLVAN_FOLDER}/ToolCall.cpp ${TOLVAN_FOLDER}/ToolCall.h
        ${TOLVAN_FOLDER}/ToolCapable.cpp ${TOLVAN_FOLDER}/ToolCapable.h
        ${TOLVAN_FOLDER}/ToolSpec.h
        ${TOLVAN_FOLDER}/TransportError.cpp ${TOLVAN_FOLDER}/TransportError.h
        ${TOLVAN_FOLDER}/Wire.cpp ${TOLVAN_FOLDER}/Wire.h
        ${TOLVAN_FOLDER}/WireBodies.cpp ${TOLVAN_FOLDER}/WireBodies.h
        ${TOLVAN_FOLDER}/WireGeminiSchema.cpp ${TOLVAN_FOLDER}/WireGeminiSchema.h
    DEPENDS wexacore_support wexacore_toolimage wexacore_userdefaults Qt6::Network QCoro6::Core QCoro6::Network
)
