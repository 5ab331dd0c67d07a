target_sources(game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/EasySuspension.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PlayerVehicleAbility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Vehicle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VehicleGN.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VehicleHP.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WheelDrive.cpp
)
include(${CMAKE_CURRENT_LIST_DIR}/helicopter.cmake)
