target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PlayerBehaviour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerBehaviourGN.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerAim.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/health.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/feel.cmake)
