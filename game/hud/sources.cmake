target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/KillCounter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Radar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RadarableObject.cpp
)
