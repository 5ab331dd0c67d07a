target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TPSCamera.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Recoil.cpp
)
target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TPSCameraCar.cpp
)
