target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Autoplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AutoplayPad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AutoplayTouch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputReplay.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InputTypes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Pad.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PadMappingFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ReplayReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SdlInputFeed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SdlPadService.cpp
)
target_link_libraries(platform PRIVATE SDL2::SDL2)
