# The forward lit scene behind the engine's splash screen (WritePlayerData --splash): the kit
# scenes' run (RunKitScene.cmake) of the splash's frames and probes, its reviewed picture mid-logo,
# then the scene's own probes on the run's last frame, the scene alone after the fade.
set(OPTION --splash --lit-scene)
# The host's GL driver leaves blocks of its threaded rasterizer at exit in this run (see the
# suppression's file): they are not counted, the engine's are.
set(ENV{LSAN_OPTIONS} "$ENV{LSAN_OPTIONS}:suppressions=${CMAKE_CURRENT_LIST_DIR}/../../Platform/Host/LlvmpipeLeaks.supp")
include(${CMAKE_CURRENT_LIST_DIR}/../SpriteKitScene/RunKitScene.cmake)
