# The board data's services through the player, headless, with the service log: the start-up
# sequence's calls to the outside clients in order (the social client, push, then both ad
# networks with the banner at the bottom centre and each ad's request), the board screen's rule
# showing the banner as its level starts, the banner's load then hiding it (a loaded banner stays
# hidden until a screen's rule shows it), and the default configuration in force (no address is
# built in), without an error.
set(run ${WORK}/game-services)
file(REMOVE_RECURSE ${run})
file(MAKE_DIRECTORY ${run})
execute_process(COMMAND ${WRITER} ${run}/Data --game-board --boot "service-log=${run}/service.log" RESULT_VARIABLE written OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT written EQUAL 0)
  message(FATAL_ERROR "the data writer failed on the board scene (${written}):\n${err}${out}")
endif()
execute_process(COMMAND ${PROGRAM} --headless --frames 8 --screen 375x812@3 --bundle ${run}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 240)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the services run gave ${status}:\n${err}${out}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/NoPlaceholderReached.cmake)
no_placeholder_reached("the services run" "${err}${out}")
foreach(refused "Exception" "StartupServices: refused" "error:")
  string(FIND "${err}${out}" "${refused}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the services run says \"${refused}\":\n${err}${out}")
  endif()
endforeach()
string(FIND "${err}${out}" "StartupServices: the default configuration applies" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the services run did not apply the default configuration:\n${err}${out}")
endif()
file(STRINGS ${run}/service.log lines)
set(request "keywords=game childDirected=1 birthday=1985-01-01 gender=0 extras=contentRating:everyone")
set(expected
  "Facebook init"
  "Push startInit"
  "Push setReceivedHandler"
  "Push setOpenedHandler"
  "Push inFocusDisplay 2"
  "Push endInit"
  "Push idsAvailable"
  "MobileAds setPauseOnBackground 0"
  "MobileAds initialize trelm-game-app"
  "MobileAds createRewarded trelm-game-rewarded"
  "MobileAds load rewarded trelm-game-rewarded testDevices=test-device-simulator,test-device-phone ${request}"
  "MobileAds createBanner trelm-game-banner size=smart position=1"
  "MobileAds load banner trelm-game-banner testDevices= ${request}"
  "MobileAds createInterstitial trelm-game-interstitial"
  "MobileAds load interstitial trelm-game-interstitial testDevices= ${request}"
  "EngineAds initialize trelm-game-engine-ads testMode=1"
  "MobileAds show banner trelm-game-banner"
  "Facebook activateApp"
  "MobileAds hide banner trelm-game-banner")
list(LENGTH expected count)
list(LENGTH lines found)
if(found LESS count)
  message(FATAL_ERROR "the service log holds ${found} lines, not at least ${count}:\n${lines}")
endif()
list(SUBLIST lines 0 ${count} first)
if(NOT first STREQUAL expected)
  string(REPLACE ";" "\n" first "${first}")
  string(REPLACE ";" "\n" expected "${expected}")
  message(FATAL_ERROR "the service log's first lines are\n${first}\nnot\n${expected}")
endif()
