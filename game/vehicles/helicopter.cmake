# The scripted helicopter and its pause adapter.
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Helicopter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HelicopterGN.cpp
)
