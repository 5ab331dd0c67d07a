# The player's health and hit markers.
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/PlayerHP.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerHitMarker.cpp
)
