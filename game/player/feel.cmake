# Footsteps by surface, the scoped view's head bob and the weapon sway.
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/FootstepSounds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HeadBob.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HeadBobGN.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WeaponSway.cpp
)
